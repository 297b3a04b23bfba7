// Every input kept in the fuzz targets' seed folders (tests/fuzz/<target>/) is replayed through the
// same checks the fuzzers run, in the normal build: the seeds themselves, and each input that once
// found a fault, so a fault mended stays mended.
#include "fuzz/FuzzChecks.h"

#include "log/LogFile.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Check = std::function<std::string(const uint8_t*, size_t)>;

void ReplayFolder(const char* target, const Check& check)
{
    const QDir folder(QStringLiteral(QD_FUZZ_CORPORA) + "/" + target);
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << "no inputs in " << folder.path().toStdString();
    for (const QString& name : files) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(check(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), "")
            << target << "/" << name.toStdString();
    }
}

TEST(FuzzCorpus, ConfigurationInputs)
{
    // The check loads the configuration; the program's values are put back afterwards.
    const std::string path = qd::ConfigFilePath, folder = qd::LogFolder;
    const bool enabled = qd::LogEnabled;
    const int32_t minimum = qd::MinimumLog;
    ReplayFolder("config", qd::fuzz::CheckConfigInput);
    qd::ConfigFilePath = path;
    qd::LogFolder = folder;
    qd::LogEnabled = enabled;
    qd::MinimumLog = minimum;
}

TEST(FuzzCorpus, MetafileInputs) { ReplayFolder("metafile", qd::fuzz::CheckMetafileInput); }

TEST(FuzzCorpus, LogInputs) { ReplayFolder("log", qd::fuzz::CheckLogInput); }

} // namespace
