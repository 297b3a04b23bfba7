// Writes a practice log of N sample series records through the program's own log writer, one append
// per record as the summary makes it, for timing the log viewer on large logs. Run by hand.
//
//   make_sample_log FOLDER N      (appends to FOLDER/qd.log; FOLDER must exist)
//
// Each append syncs the file, so a large log is best made on a memory file system (/dev/shm).

#include "base/Platform.h"
#include "log/PracticeLog.h"
#include "tools/SampleLog.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 || std::atoi(argv[2]) < 0) {
        std::fprintf(stderr, "usage: %s FOLDER N\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    qd::SetMessageHandler([](const qd::MessageBoxRequest& r) {
        std::fprintf(stderr, "%s\n", r.text.toLocal8Bit().constData());
        std::exit(1);
    });
    for (const std::string& record : qd::sample::SampleRecords(std::atoi(argv[2])))
        qd::AppendLogLine(folder, "qd.log", record);
    return 0;
}
