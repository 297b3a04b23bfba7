#include "base/WholeFile.h"

#include "base/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <ctime>
#include <pthread.h>
#include <sys/stat.h>

namespace qd {

// The signal is held off for the calling thread only (a write past the limit raises it for the thread
// that wrote): appends on their own threads and a save on the window's thread never change what the
// others get, whatever order their guards end in. The process's handling of the signal stays as it is.
IgnoreFileSizeSignal::IgnoreFileSizeSignal()
{
    sigset_t fileSize;
    sigemptyset(&fileSize);
    sigaddset(&fileSize, SIGXFSZ);
    ::pthread_sigmask(SIG_BLOCK, &fileSize, &old_);
}

IgnoreFileSizeSignal::~IgnoreFileSizeSignal()
{
    sigset_t fileSize;
    sigemptyset(&fileSize);
    sigaddset(&fileSize, SIGXFSZ);
    if (!sigismember(&old_, SIGXFSZ)) {
        // What the writes raised meanwhile is taken away; let through, it would end the program now.
        const timespec now{0, 0};
        while (::sigtimedwait(&fileSize, nullptr, &now) == SIGXFSZ) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

bool WriteFileWhole(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return false;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0
        && (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
        return false;

    const IgnoreFileSizeSignal noSignal;
    QSaveFile file(path);
    file.setDirectWriteFallback(false);   // never write into the target itself
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();   // removes the temporary file
        return false;
    }
    return file.commit();
}

// The folder a file was last saved in during this run of the program: the next save starts there.
static QString& LastSaveFolder()
{
    static QString folder;
    return folder;
}

QString AskSavePath(QWidget* parent, const QString& caption, const QString& baseName,
                    const std::vector<SaveKind>& kinds, size_t& kind)
{
    SaveFileRequest request;
    request.parent = parent;
    request.caption = caption;
    const QDir start = LastSaveFolder().isEmpty() ? QDir::home() : QDir(LastSaveFolder());
    request.suggestedPath = start.filePath(baseName + "." + kinds[0].suffix);
    QStringList filters;
    for (const SaveKind& k : kinds)
        filters << k.filter;
    request.filter = filters.join(";;");
    request.defaultSuffix = kinds[0].suffix;
    request.selectedFilter = kinds[0].filter;
    QString path = AskSaveFileName(request);
    if (path.isEmpty())
        return {};
    LastSaveFolder() = QFileInfo(path).absolutePath();
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (kind = 0; kind < kinds.size(); ++kind)
        if (kinds[kind].suffix == suffix)
            return path;
    kind = 0;
    for (size_t k = 0; k < kinds.size(); ++k)
        if (kinds[k].filter == request.selectedFilter)
            kind = k;
    // The dialog asked about the name as it was typed; the file that gets the suffix is asked about here.
    path += "." + kinds[kind].suffix;
    const QFileInfo target(path);
    if (target.exists() || target.isSymLink()) {
        MessageBoxRequest question;
        question.caption = QCoreApplication::applicationName();
        question.text = "Die Datei gibt es schon:\n" + QDir::toNativeSeparators(path) + "\nSoll sie ersetzt werden?";
        question.icon = QMessageBox::Question;
        question.parent = parent;
        if (!AskYesNo(question))
            return {};
    }
    return path;
}

bool ReportSaveFailure(QWidget* parent, const QString& path)
{
    MessageBoxRequest box;
    box.caption = QCoreApplication::applicationName();
    box.text = QString::fromUtf8("Fehler beim Speichern der Datei!\n") + QDir::toNativeSeparators(path);
    box.icon = QMessageBox::Warning;
    box.parent = parent;
    ShowMessageBox(box);
    return false;
}

} // namespace qd
