// The configuration: the text clean-up, the key=value lookup with its odd but intended consequences,
// the "cfg=" argument, "%NAME%" folders, MinimumLog, and bad files that must give the defaults
// quickly and quietly.
#include "log/LogFile.h"
#include "log/Ansi.h"
#include "log/MyTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Growth.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace qd;
using namespace std::string_literals;

namespace {

std::string PathIn(const QTemporaryDir& dir, const char* name)
{
    return QFile::encodeName(dir.filePath(QString::fromLatin1(name))).toStdString();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    QFile f(QFile::decodeName(QByteArray::fromStdString(path)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

} // namespace

// --- small text functions ------------------------------------------------------------------------

TEST(Ansi, CharactersOutsideTheCodePageBecomeAQuestionMark)
{
    const struct { const char* what; QString text; std::string ansi; } cases[] = {
        {"in the code page", QString::fromUtf8("\u20AC \u00C4\u00DF"), "\x80 \xC4\xDF"},
        {"a Greek capital omega", QString::fromUtf8("\u03A9mega"), "?mega"},
        {"one character in two UTF-16 halves", QString::fromUtf8("a\U0001F600b"), "a?b"},
        {"a half without its partner", QString(QChar(0xD800)) + "x", "?x"},
        {"a control byte that was there", QString(QChar(0x1A)), "\x1A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToAnsi(c.text), c.ansi) << c.what;
    // Every byte that the code page defines comes back as itself.
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, char(b));
        const QString text = FromAnsi(one);
        if (text != QString(QChar(QChar::ReplacementCharacter)))
            EXPECT_EQ(ToAnsi(text), one) << b;
    }
}

TEST(MyTools, SpaceStringMinIntHasComma)
{
    EXPECT_EQ(SpaceString(3), "   ");
    EXPECT_EQ(SpaceString(0), "");
    EXPECT_EQ(SpaceString(-5), "");
    EXPECT_EQ(MinInt(3, -7), -7);
    EXPECT_EQ(MinInt(INT32_MIN, INT32_MAX), INT32_MIN);
    EXPECT_TRUE(HasComma("0,5"));
    EXPECT_FALSE(HasComma("0.5"));
}

TEST(MyTools, DeleteCharsRemovesEveryByteOfTheSetIncludingHighBytes)
{
    EXPECT_EQ(DeleteChars("D:\\Eigene Dateien (alt)", " ()"), "D:\\EigeneDateienalt");
    EXPECT_EQ(DeleteChars("f\xFCnf", "\xFC"), "fnf");   // a signed-char index would miss this
    EXPECT_EQ(DeleteChars("a\0b\0c"s, "\0"s), "abc");
    EXPECT_EQ(DeleteChars("abc", ""), "abc");
}

TEST(MyTools, NormalizeValueText)
{
    const struct { std::string in, out; } cases[] = {
        {"+12", "12"},
        {"007", "7"},
        {"0,50", "0,5"},
        {"3,00", "3"},
        {"0,0", "0"},
        {"00", "0"},
        {"(5)", "5"},
        {"3+-4", "3-4"},
        {"+", "+"},
        {"100", "100"},
        {"D:\\Eigene Dateien\\0Log", "D:\\EigeneDateien\\0Log"},
        {"0Log", "Log"},
        {"", ""},
        {"0", "0"},
        {"++5", "+5"},           // only one leading "+" per cleaning
        {" +5", "+5"},           // the "+" goes before the blanks do
        {"+ ", ""},
        {"0+5", "+5"},           // a "+" bared by the zeros stays
        {"0+-5", "-5"},
        {"++-4", "-4"},
        {"+++-", "+-"},          // one "+" per "+-" and pass
        {"+-+-", "--"},
        {"10,0", "10"},          // zeros, then the comma
        {"1,0,0", "1,0"},        // only one trailing comma
        {",0", ""},
        {"0,", "0"},
        {"5,", "5"},
        {"a\0b\xFF"s, "a\0b\xFF"s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeValueText(c.in), c.out) << "input \"" << c.in << '"';
}

TEST(MyTools, NormalizeValueTextIsLinearOnLongTexts)
{
    // Leading zeros, blanks before the comma, trailing zeros and "+-" pairs, each of them many.
    const auto text = [](int n) {
        return std::string(4 * n, '0') + "1" + std::string(2 * n, ' ') + "," + std::string(2 * n, '0');
    };
    const auto plusMinus = [](int n) {
        std::string s = "7";
        for (int i = 0; i < n; ++i)
            s += "+-";
        return s;
    };
    EXPECT_EQ(NormalizeValueText(text(1'000)), "1");
    EXPECT_EQ(NormalizeValueText(plusMinus(1'000)), "7" + std::string(1'000, '-'));

    for (const auto& make : {std::function<std::string(int)>(text), std::function<std::string(int)>(plusMinus)}) {
        const std::string small = make(1'000'000), large = make(8'000'000);
        const double growth =
            test::GrowthOf([&](int scale) { EXPECT_FALSE(NormalizeValueText(scale == 1 ? small : large).empty()); });
        EXPECT_LT(growth, test::kLinearGrowthLimit) << "8 times the text took " << growth << " times as long";
    }
}

TEST(MyTools, GetEnvValue)
{
    ::setenv("QD_TEST_ENV", "/tmp/a b (c)", 1);
    EXPECT_EQ(GetEnvValue("QD_TEST_ENV"), "/tmp/a b (c)");
    const std::string longValue(3000, 'x');
    ::setenv("QD_TEST_ENV", longValue.c_str(), 1);
    EXPECT_EQ(GetEnvValue("QD_TEST_ENV"), longValue);
    ::unsetenv("QD_TEST_ENV");
    EXPECT_EQ(GetEnvValue("QD_TEST_ENV"), "");
    EXPECT_EQ(GetEnvValue(""), "");
    ::setenv("QD_TEST_ENV", "B=C", 1);
    EXPECT_EQ(GetEnvValue("QD_TEST_ENV=B"), "");   // not a variable name
    ::unsetenv("QD_TEST_ENV");
}

// --- looking up a value in the text of a configuration file -------------------------------------

TEST(ReadConfigValueFromText, Cases)
{
    const struct { const char* what; std::string text; const char* key; std::string value; } cases[] = {
        {"plain entry", "LogFilePath=D:\\Protokolle", "LogFilePath", "D:\\Protokolle"},
        {"case and blanks of the key", "logfilepath = D:\\Protokolle\\", "LogFilePath", "D:\\Protokolle\\"},
        {"blanks inside the key", "Log File Path=x", "LogFilePath", "x"},
        {"key name in any case", "LogFilePath=x", "LOGFILEPATH", "x"},
        {"blanks leave the value", "LogFilePath=D:\\Eigene Dateien\\Log", "LogFilePath", "D:\\EigeneDateien\\Log"},
        {"further = belong to the value", "LogFilePath=a=b", "LogFilePath", "a=b"},
        {"= right after =", "LogFilePath==x", "LogFilePath", "=x"},
        {"comment", ";LogFilePath=D:\\x", "LogFilePath", ""},
        {"blank before ;", " ;LogFilePath=D:\\x", "LogFilePath", ""},
        {"other keys", "Foo=1\nMinimumLog=05\nBar=2", "MinimumLog", "5"},
        {"later line wins", "LogFilePath=a\nLogFilePath=b", "LogFilePath", "b"},
        {"later empty value wins", "LogFilePath=a\nLogFilePath=", "LogFilePath", ""},
        {"no = : key loses its last byte", "LogFilePath=a\nLogFilePathX", "LogFilePath", ""},
        {"no = and no extra byte", "LogFilePath=a\nLogFilePath", "LogFilePath", "a"},
        {"= as last byte", "LogFilePath=a\nLogFilePath =", "LogFilePath", ""},
        {"first byte always in the key", "==x", "=", "x"},
        {"single byte line matches, empty value", "==x\n=", "=", ""},
        {"leading zero of the key goes", "0LogFilePath=D:\\x", "LogFilePath", "D:\\x"},
        {"brackets of the key go", "(LogFilePath)=x", "LogFilePath", "x"},
        {"byte-order mark hides the key", "\xEF\xBB\xBFLogFilePath=x", "LogFilePath", ""},
        {"byte-order mark only hurts line 1", "\xEF\xBB\xBFMinimumLog=3\nLogFilePath=x", "LogFilePath", "x"},
        {"only A-Z fold", "\xE4=1", "\xC4", ""},
        {"CR line ends", "A=1\rLogFilePath=x\rB=2", "LogFilePath", "x"},
        {"LF line ends", "A=1\nLogFilePath=x\nB=2", "LogFilePath", "x"},
        {"CR LF line ends", "A=1\r\nLogFilePath=x\r\nB=2\r\n", "LogFilePath", "x"},
        {"no final line end", "A=1\r\nLogFilePath=x", "LogFilePath", "x"},
        {"NUL and binary bytes", "\x01\xFF\0\x80=zz\nLogFilePath=a\0b\x9F\n"s, "LogFilePath", "a\0b\x9F"s},
        {"NUL inside a key", "Log\0FilePath=x"s, "LogFilePath", ""},
        {"empty text", "", "LogFilePath", ""},
        {"only line ends", "\r\n\n\r\r", "LogFilePath", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadConfigValueFromText(c.text, c.key), c.value) << c.what;
}

// The value held is cleaned again after every line, so "+"s at its start wear off line by line,
// also on comment and empty lines; "\r\n" is one line end, "\n\r" two.
TEST(ReadConfigValueFromText, LeadingPlusesWearOffOnePerFollowingLine)
{
    const struct { const char* what; std::string tail; int lines; } cases[] = {
        {"nothing after", "", 0},
        {"final CR LF", "\r\n", 0},
        {"final LF", "\n", 0},
        {"one empty line", "\r\n\r\n", 1},
        {"LF CR", "\n\r", 1},
        {"comment line", "\n;LogFilePath=zzz", 1},
        {"other keys", "\nA=1\nB=2\r\nC=3\r", 3},
        {"many lines", "\n1\n2\n3\n4\n5\n6\n7\n8", 8},
    };
    for (const auto& c : cases) {
        const int pluses = std::max(0, 5 - 1 - c.lines);   // its own line costs one too
        EXPECT_EQ(ReadConfigValueFromText("LogFilePath=+++++x" + c.tail, "LogFilePath"),
                  std::string(size_t(pluses), '+') + "x")
            << c.what;
    }
    EXPECT_EQ(ReadConfigValueFromText("LogFilePath=+++\n\n\n\n\n", "LogFilePath"), "+");
    EXPECT_EQ(ReadConfigValueFromText("LogFilePath=0+0+0+7\nA\nB\nC", "LogFilePath"), "7");
}

// --- reading the file -------------------------------------------------------------------------------

TEST(ReadConfigValue, FileContents)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct { const char* what; std::string bytes; std::string value; } cases[] = {
        {"plain", "MinimumLog=3\r\nLogFilePath=/tmp/Protokolle\r\n", "/tmp/Protokolle"},
        {"byte-order mark", "\xEF\xBB\xBFLogFilePath=/tmp/p\r\n", ""},
        {"CR only", "A=1\rLogFilePath=/tmp/p\rB=2\r", "/tmp/p"},
        {"LF only", "A=1\nLogFilePath=/tmp/p\nB=2\n", "/tmp/p"},
        {"no final line end", "A=1\nLogFilePath=/tmp/p", "/tmp/p"},
        {"binary and NUL bytes", "\0\0\xFF\xFE=\x01\x02\nLogFilePath=/tmp/\0p\n\x7F\x80"s, "/tmp/\0p"s},
        {"empty file", "", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = PathIn(dir, ("c" + std::to_string(n++) + ".cfg").c_str());
        WriteBytes(path, c.bytes);
        EXPECT_EQ(ReadConfigValue(path, "LogFilePath"), c.value) << c.what;
    }
}

TEST(ReadConfigValue, NoUsableFileGivesEmptyWithoutWaiting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.cfg"));
    const std::string fifo = PathIn(dir, "fifo.cfg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);   // opening it for reading would wait for a writer

    EXPECT_EQ(ReadConfigValue(PathIn(dir, "missing.cfg"), "LogFilePath"), "");
    EXPECT_EQ(ReadConfigValue(PathIn(dir, "folder.cfg"), "LogFilePath"), "");
    EXPECT_EQ(ReadConfigValue("", "LogFilePath"), "");

    // A reader that waits on the pipe would wait for ever: if it has not returned after a minute, a
    // writer is opened to set it free and the test fails instead of hanging.
    auto read = std::async(std::launch::async, [&fifo] { return ReadConfigValue(fifo, "LogFilePath"); });
    if (read.wait_for(std::chrono::seconds(60)) == std::future_status::timeout) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        ADD_FAILURE() << "reading a named pipe waits for a writer";
        if (writer >= 0)
            ::close(writer);
    }
    EXPECT_EQ(read.get(), "");
}

TEST(ReadConfigValue, UnreadableFileGivesEmpty)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root from reading";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = PathIn(dir, "locked.cfg");
    WriteBytes(path, "LogFilePath=/tmp/p\n");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    EXPECT_EQ(ReadConfigValue(path, "LogFilePath"), "");
    ::chmod(path.c_str(), 0600);
}

// /proc/self/mem is a regular file that fails to read at offset 0, for root as well. (That the
// retries of a failing read are bounded and do not wait is counted below.)
TEST(ReadConfigValue, FileThatFailsToReadGivesEmpty)
{
    std::string bytes;
    if (ReadWholeFileOnce("/proc/self/mem", bytes))
        GTEST_SKIP() << "/proc/self/mem can be read here";
    EXPECT_EQ(ReadConfigValue("/proc/self/mem", "LogFilePath"), "");
}

TEST(ReadConfigValue, RetriesAFailedReadAtOnceUpTo20000Times)
{
    int calls = 0;
    const std::string got = ReadWithRetries([&calls](std::string& bytes) {
        bytes = "partial";   // a failed attempt's bytes must not leak into the result
        return ++calls == 4;
    });
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(got, "partial");

    calls = 0;
    EXPECT_EQ(ReadWithRetries([&calls](std::string& bytes) {
                  bytes = "LogFilePath=x";
                  ++calls;
                  return false;
              }),
              "");
    EXPECT_EQ(calls, 20000);
}

TEST(ReadConfigValue, LargeFilesReadInLinearTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // n lines after a value of n bytes: the value is cleaned after each of them.
    const auto manyLines = [&dir](int n) {
        std::string many = "LogFilePath=" + std::string(n, 'a') + "\r\n";
        for (int i = 0; i < n; ++i)
            many += "Key" + std::to_string(i) + " = value (" + std::to_string(i) + ")\r\n";
        many += "MinimumLog=0012\r\n";
        const std::string path = PathIn(dir, ("many" + std::to_string(n) + ".cfg").c_str());
        WriteBytes(path, many);
        return path;
    };
    // One line of n bytes without "=", then a value of n bytes.
    const auto longLines = [&dir](int n) {
        const std::string path = PathIn(dir, ("long" + std::to_string(n) + ".cfg").c_str());
        WriteBytes(path, std::string(n, 'k') + "\n" + "LogFilePath=" + std::string(n, 'v') + "\n");
        return path;
    };

    // Sizes large enough that neither input stays in the processor's caches, which would flatter
    // the small one.
    int n = 50'000;
    const std::string many[] = {manyLines(n), manyLines(8 * n)};
    EXPECT_EQ(ReadConfigValue(many[1], "LogFilePath"), std::string(8 * n, 'a'));
    EXPECT_EQ(ReadConfigValue(many[1], "MinimumLog"), "12");
    double growth =
        test::GrowthOf([&](int scale) { EXPECT_EQ(ReadConfigValue(many[scale / 8], "MinimumLog"), "12"); });
    EXPECT_LT(growth, test::kLinearGrowthLimit) << "8 times the lines took " << growth << " times as long";

    n = 1'250'000;
    const std::string longer[] = {longLines(n), longLines(8 * n)};
    EXPECT_EQ(ReadConfigValue(longer[1], "LogFilePath"), std::string(8 * n, 'v'));
    growth = test::GrowthOf([&](int scale) {
        EXPECT_EQ(ReadConfigValue(longer[scale / 8], "LogFilePath").size(), size_t(n * scale));
    });
    EXPECT_LT(growth, test::kLinearGrowthLimit) << "8 times the line length took " << growth << " times as long";
}

// --- LoadConfiguration -------------------------------------------------------------------------------

namespace {

// A program folder of its own per test; the process-wide values are put back afterwards.
class LoadConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ::unsetenv("QD_TEST_LOGDIR");
        saved_ = {ConfigFilePath, LogFolder, LogEnabled, MinimumLog, ClassFolder};
        // Stale values must not survive a load.
        LogFolder = "/stale/";
        LogEnabled = true;
        MinimumLog = 99;
    }
    void TearDown() override
    {
        ConfigFilePath = saved_.path;
        LogFolder = saved_.folder;
        LogEnabled = saved_.enabled;
        MinimumLog = saved_.minimum;
        ClassFolder = saved_.classFolder;
        ::unsetenv("QD_TEST_LOGDIR");
    }
    std::string Program() const { return PathIn(dir_, "qd"); }
    std::string DefaultCfg() const { return PathIn(dir_, "kemo.cfg"); }
    void WriteCfg(const std::string& bytes) { WriteBytes(DefaultCfg(), bytes); }
    void Load(const std::vector<std::string>& args = {}) { LoadConfiguration(args, Program()); }

    QTemporaryDir dir_;
    struct { std::string path, folder; bool enabled; int32_t minimum; std::string classFolder; } saved_;
};

} // namespace

TEST_F(LoadConfigurationTest, NoFileMeansNoLog)
{
    Load();
    EXPECT_EQ(ConfigFilePath, DefaultCfg());
    EXPECT_EQ(LogFolder, "");
    EXPECT_FALSE(LogEnabled);
    EXPECT_EQ(MinimumLog, 0);
}

TEST_F(LoadConfigurationTest, LogFolderGetsOneClosingSlash)
{
    const struct { std::string file; std::string folder; } cases[] = {
        {"LogFilePath=/tmp/Protokolle\r\n", "/tmp/Protokolle/"},
        {"logfilepath = /tmp/Protokolle/\r\n", "/tmp/Protokolle/"},
        {"LogFilePath=/tmp/Eigene Dateien/Log\r\n", "/tmp/EigeneDateien/Log/"},
        {"LogFilePath=/\r\n", "/"},
        {"LogFilePath=/a\r\nLogFilePath=\r\n", ""},
        {";LogFilePath=/tmp/x\r\n", ""},
        {"LogFilePath=/a/%QD_TEST_LOGDIR%\r\n", "/a/%QD_TEST_LOGDIR%/"},   // only a whole %NAME%
        {"LogFilePath=%QD_TEST_LOGDIR%/sub\r\n", "%QD_TEST_LOGDIR%/sub/"},
    };
    ::setenv("QD_TEST_LOGDIR", "/env", 1);
    for (const auto& c : cases) {
        WriteCfg(c.file);
        Load();
        EXPECT_EQ(LogFolder, c.folder) << c.file;
        EXPECT_EQ(LogEnabled, !c.folder.empty()) << c.file;
        EXPECT_EQ(MinimumLog, 0) << c.file;
    }
}

// The teacher's class folder follows the log folder's rules, on its own: a child's configuration
// without the key has none, and a teacher's may have no practice log.
TEST_F(LoadConfigurationTest, ClassFolderFollowsTheLogFoldersRules)
{
    const struct { std::string file; const char* env; std::string folder; bool log; } cases[] = {
        {"ClassFolder=/srv/Klassen/5a\r\n", nullptr, "/srv/Klassen/5a/", false},
        {"class folder = /srv/Klassen/5a/\r\n", nullptr, "/srv/Klassen/5a/", false},
        {"ClassFolder=/srv/Klasse 5a (Mathe)\r\n", nullptr, "/srv/Klasse5aMathe/", false},
        {"ClassFolder=%QD_TEST_LOGDIR%\r\n", "/srv/Klasse 5a (Mathe)", "/srv/Klasse 5a (Mathe)/", false},
        {"ClassFolder=%QD_TEST_LOGDIR%\r\n", nullptr, "", false},
        {"ClassFolder=%QD_TEST_LOGDIR%\r\n", "", "", false},
        {"ClassFolder=/srv/%QD_TEST_LOGDIR%\r\n", "/x", "/srv/%QD_TEST_LOGDIR%/", false},
        {"ClassFolder=%%\r\n", "/x", "", false},
        {";ClassFolder=/srv/5a\r\n", nullptr, "", false},
        {"ClassFolder=/srv/5a\r\nClassFolder=\r\n", nullptr, "", false},
        {"ClassFolder=/srv/5a\r\nClassFolder=/srv/5b\r\n", nullptr, "/srv/5b/", false},
        {"ClassFolder=0Klassen\r\n", nullptr, "Klassen/", false},
        {"LogFilePath=/tmp/log\r\n", nullptr, "", true},
        {"LogFilePath=/tmp/log\r\nClassFolder=/srv/5a\r\n", nullptr, "/srv/5a/", true},
        {"", nullptr, "", false},
    };
    for (const auto& c : cases) {
        if (c.env)
            ::setenv("QD_TEST_LOGDIR", c.env, 1);
        else
            ::unsetenv("QD_TEST_LOGDIR");
        ClassFolder = "/stale/";
        WriteCfg(c.file);
        Load();
        EXPECT_EQ(ClassFolder, c.folder) << c.file << " with " << (c.env ? c.env : "(unset)");
        EXPECT_EQ(LogEnabled, c.log) << c.file;
    }
    ClassFolder = "/stale/";
    ::unlink(DefaultCfg().c_str());
    Load();
    EXPECT_EQ(ClassFolder, "") << "no configuration file";
}

TEST_F(LoadConfigurationTest, EnvironmentFolder)
{
    const struct { const char* entry; const char* env; std::string folder; } cases[] = {
        {"%QD_TEST_LOGDIR%", "/tmp/Meine Logs (Klasse 5)", "/tmp/Meine Logs (Klasse 5)/"},  // not cleaned
        {"%QD_TEST_LOGDIR%", "/tmp/logs/", "/tmp/logs/"},
        {"% QD_TEST_LOGDIR %", "/tmp/x", "/tmp/x/"},   // the blanks go before the lookup
        {"%QD_TEST_LOGDIR%", nullptr, ""},
        {"%QD_TEST_LOGDIR%", "", ""},
        {"%%", "/tmp/x", ""},
        {"%", "/tmp/x", ""},
        {"%%%", "/tmp/x", ""},
    };
    for (const auto& c : cases) {
        if (c.env)
            ::setenv("QD_TEST_LOGDIR", c.env, 1);
        else
            ::unsetenv("QD_TEST_LOGDIR");
        WriteCfg("LogFilePath="s + c.entry + "\r\nMinimumLog=4\r\n");
        Load();
        EXPECT_EQ(LogFolder, c.folder) << c.entry << " with " << (c.env ? c.env : "(unset)");
        EXPECT_EQ(LogEnabled, !c.folder.empty()) << c.entry;
        EXPECT_EQ(MinimumLog, c.folder.empty() ? 0 : 4) << c.entry;
    }
}

TEST_F(LoadConfigurationTest, LongEnvironmentValueIsTakenWhole)
{
    const std::string longFolder = "/" + std::string(2000, 'L');
    ::setenv("QD_TEST_LOGDIR", longFolder.c_str(), 1);
    WriteCfg("LogFilePath=%QD_TEST_LOGDIR%\n");
    Load();
    EXPECT_EQ(LogFolder, longFolder + "/");
}

TEST_F(LoadConfigurationTest, MinimumLog)
{
    const struct { std::string value; int32_t minimum; } cases[] = {
        {"05", 5},
        {"5,0", 5},
        {"f\xFCnf", 0},   // "fünf" in Windows-1252
        {"+5", 5},
        {"(7)", 7},
        {"1 000", 1000},
        {"-3", -3},
        {"+-5", -5},
        {"2147483647", INT32_MAX},
        {"2147483648", 0},
        {"-2147483648", INT32_MIN},
        {"-2147483649", 0},
        {"99999999999999999999999", 0},
        {"", 0},
        {"5x", 0},
        {"$10", 0},
        {"0x10", 0},
        {"--5", 0},
        {"-", 0},
        {"+", 0},
        {"5.0", 0},
    };
    for (const auto& c : cases) {
        WriteCfg("MinimumLog=" + c.value + "\r\nLogFilePath=/tmp/p\r\n");
        Load();
        ASSERT_TRUE(LogEnabled);
        EXPECT_EQ(MinimumLog, c.minimum) << "MinimumLog=" << c.value;
    }
}

TEST_F(LoadConfigurationTest, MinimumLogIsNotReadWithoutLog)
{
    for (const auto& file : {"MinimumLog=7\r\n"s, "LogFilePath=%QD_TEST_LOGDIR%\r\nMinimumLog=7\r\n"s,
                                   "\xEF\xBB\xBFLogFilePath=/tmp/p\r\nMinimumLog=7\r\n"s}) {
        WriteCfg(file);
        Load();
        EXPECT_FALSE(LogEnabled) << file;
        EXPECT_EQ(MinimumLog, 0) << file;
    }
}

TEST_F(LoadConfigurationTest, CfgArgumentNamesTheFile)
{
    const std::string def = DefaultCfg();
    const struct { std::vector<std::string> args; std::string path; } cases[] = {
        {{}, def},
        {{"cfg=/a/x.cfg"}, "/a/x.cfg"},
        {{"CFG=/Klasse/Test.CFG"}, "/Klasse/Test.CFG"},   // prefix in any case, path as typed
        {{"Cfg=/a.cfg", "cfg=/b.cfg"}, "/b.cfg"},          // the later one wins
        {{"cfg=/a.cfg", "other", "-bkg"}, "/a.cfg"},
        {{"-bkg", "cfg=x.cfg"}, "x.cfg"},
        {{"cfg=x.cfg", "-bkg"}, "x.cfg"},
        {{"-bkg"}, def},
        {{"-bkg cfg=x.cfg"}, def},                         // one argument that starts otherwise
        {{" cfg=x.cfg"}, def},
        {{"xcfg=/a"}, def},
        {{"cfg"}, def},
        {{"cfg:/a"}, def},
        {{"cfg="}, ""},
    };
    for (const auto& c : cases) {
        Load(c.args);
        EXPECT_EQ(ConfigFilePath, c.path) << (c.args.empty() ? "" : c.args.back());
    }
}

TEST_F(LoadConfigurationTest, CfgArgumentIsReadWithItsOwnCase)
{
    const std::string mixed = PathIn(dir_, "Test.CFG");
    WriteBytes(mixed, "LogFilePath=/tmp/Klasse5\nMinimumLog=10\n");
    WriteCfg("LogFilePath=/tmp/default\n");
    Load({"-bkg", "CFG=" + mixed});
    EXPECT_EQ(ConfigFilePath, mixed);
    EXPECT_EQ(LogFolder, "/tmp/Klasse5/");
    EXPECT_EQ(MinimumLog, 10);

    Load({"cfg=" + PathIn(dir_, "missing.cfg")});   // another file: no fallback to kemo.cfg
    EXPECT_FALSE(LogEnabled);
    EXPECT_EQ(LogFolder, "");
}

TEST_F(LoadConfigurationTest, DefaultFileLiesBesideTheRealProgram)
{
    char arg0[] = "qd_tests";
    char* argv[] = {arg0, nullptr};
    LoadConfiguration(1, argv);
    const std::string expected =
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString() + "/kemo.cfg";
    EXPECT_EQ(ConfigFilePath, expected);

    const std::string cfg = DefaultCfg();
    WriteCfg("LogFilePath=/tmp/p\n");
    std::string arg1 = "cfg=" + cfg;
    char* argv2[] = {arg0, arg1.data(), nullptr};
    LoadConfiguration(2, argv2);
    EXPECT_EQ(ConfigFilePath, cfg);
    EXPECT_TRUE(LogEnabled);
}

// --- the system-wide configuration file ----------------------------------------------------------

TEST(SystemConfigFile, FollowsTheFoldersOfTheInstallation)
{
    const struct { const char* program; std::string file; } cases[] = {
        {"/usr/bin/qd", "/etc/quindaro/kemo.cfg"},                              // the Debian package
        {"/tmp/root/usr/bin/qd", "/tmp/root/etc/quindaro/kemo.cfg"},            // unpacked below /tmp/root
        {"/usr/local/bin/qd", "/usr/local/etc/quindaro/kemo.cfg"},
        {"/home/anna/.local/bin/qd", "/home/anna/.local/etc/quindaro/kemo.cfg"},
        {"/opt/quindaro/bin/qd", "/etc/opt/quindaro/kemo.cfg"},
        {"/tmp/root/opt/quindaro/bin/qd", "/tmp/root/etc/opt/quindaro/kemo.cfg"},
        {"/opt/bin/qd", "/opt/etc/quindaro/kemo.cfg"},                          // /opt itself as prefix
        {"/bin/qd", "/etc/quindaro/kemo.cfg"},                                  // the prefix /
        {"/work/quindaro/build/qd", ""},                                        // a build folder
        {"/usr/lib/quindaro/qd", ""},
        {"/tmp/myusr/binaries/qd", ""},
        {"/tmp/sbin/qd", ""},
        {"qd", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemConfigFile(c.program), c.file) << c.program;
}

namespace {

// An installation below the test's folder: the program file <dir>/usr/bin/qd (only its name is
// used), the system-wide file <dir>/etc/quindaro/kemo.cfg.
class InstalledConfigurationTest : public LoadConfigurationTest {
protected:
    void SetUp() override
    {
        LoadConfigurationTest::SetUp();
        ASSERT_TRUE(QDir(dir_.path()).mkpath("usr/bin"));
        ASSERT_TRUE(QDir(dir_.path()).mkpath("etc/quindaro"));
    }
    std::string InstalledProgram() const { return PathIn(dir_, "usr/bin/qd"); }
    std::string Beside() const { return PathIn(dir_, "usr/bin/kemo.cfg"); }
    std::string System() const { return PathIn(dir_, "etc/quindaro/kemo.cfg"); }
    void LoadInstalled(const std::vector<std::string>& args = {}) { LoadConfiguration(args, InstalledProgram()); }
};

} // namespace

// The file beside the program comes first, even when it sets nothing; the system-wide file counts
// only without it; a "cfg=" argument beats both and falls back to neither.
TEST_F(InstalledConfigurationTest, SystemFileCountsOnlyWithoutOneBesideTheProgram)
{
    const char* none = nullptr;
    const std::string other = PathIn(dir_, "other.cfg");
    WriteBytes(other, "LogFilePath=/tmp/other\n");
    const struct { const char* beside; const char* system; std::string arg; int file; std::string folder; int minimum; } cases[] = {
        // file: 0 the system-wide one, 1 the one beside the program, 2 the argument's
        {none, none, "", 0, "", 0},
        {none, "LogFilePath=/tmp/system\nMinimumLog=3\n", "", 0, "/tmp/system/", 3},
        {"LogFilePath=/tmp/beside\n", "LogFilePath=/tmp/system\nMinimumLog=3\n", "", 1, "/tmp/beside/", 0},
        {"", "LogFilePath=/tmp/system\n", "", 1, "", 0},
        {";LogFilePath=/tmp/beside\n", "LogFilePath=/tmp/system\n", "", 1, "", 0},
        {"LogFilePath=/tmp/beside\n", "LogFilePath=/tmp/system\n", "cfg=" + other, 2, "/tmp/other/", 0},
        {none, "LogFilePath=/tmp/system\n", "cfg=" + other, 2, "/tmp/other/", 0},
        {none, "LogFilePath=/tmp/system\n", "cfg=" + PathIn(dir_, "missing.cfg"), 2, "", 0},
    };
    for (const auto& c : cases) {
        ::unlink(Beside().c_str());
        ::unlink(System().c_str());
        if (c.beside)
            WriteBytes(Beside(), c.beside);
        if (c.system)
            WriteBytes(System(), c.system);
        LoadInstalled(c.arg.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.arg});
        const std::string files[] = {System(), Beside(), c.arg.empty() ? "" : c.arg.substr(4)};
        const std::string what = std::string("beside: ") + (c.beside ? c.beside : "(none)") +
                                 " system: " + (c.system ? c.system : "(none)") + " " + c.arg;
        EXPECT_EQ(ConfigFilePath, files[c.file]) << what;
        EXPECT_EQ(LogFolder, c.folder) << what;
        EXPECT_EQ(LogEnabled, !c.folder.empty()) << what;
        EXPECT_EQ(MinimumLog, c.minimum) << what;
    }
}

// The example the package puts at /etc/quindaro/kemo.cfg changes nothing: every line is one the
// reader skips, so the program behaves as without the file, also for keys a later version might
// read. The settings it shows (";Key=value") are spelled right: without their ";" they take effect.
TEST_F(InstalledConfigurationTest, ShippedExampleSetsNothingUntilASettingIsUncommented)
{
    QFile example(QString::fromUtf8(QD_EXAMPLE_CFG));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly)) << QD_EXAMPLE_CFG;
    const std::string text = example.readAll().toStdString();
    ASSERT_FALSE(text.empty());

    std::string uncommented;
    int settings = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        EXPECT_TRUE(line.empty() || line[0] == ';') << "a line the reader does not skip: " << line;
        EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](unsigned char ch) { return ch >= 0x20 && ch < 0x7F; }))
            << "not plain ASCII, which reads alike in every encoding: " << line;
        const bool setting = line.size() > 1 && line[0] == ';' && std::isalpha(static_cast<unsigned char>(line[1]));
        settings += setting ? 1 : 0;
        uncommented += (setting ? line.substr(1) : line) + "\n";
    }

    WriteBytes(System(), text);
    ClassFolder = "/stale/";
    LoadInstalled();
    EXPECT_EQ(ConfigFilePath, System());
    EXPECT_EQ(LogFolder, "");
    EXPECT_FALSE(LogEnabled);
    EXPECT_EQ(MinimumLog, 0);
    EXPECT_EQ(ClassFolder, "");

    ASSERT_GT(settings, 0) << "the example shows no setting";
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        GTEST_SKIP() << "HOME is not set: the uncommented example names no folder";
    WriteBytes(System(), uncommented);
    LoadInstalled();
    EXPECT_EQ(LogFolder, std::string(home) + (std::string(home).back() == '/' ? "" : "/"));
    EXPECT_TRUE(LogEnabled);
    EXPECT_GT(MinimumLog, 0);
    EXPECT_EQ(ClassFolder, "") << "a class folder belongs in a teacher's own file";
}
