#pragma once
// Saving a file whole or not at all: the bytes go to a temporary file beside the target, which then
// takes the target's name in one step. Whatever fails on the way (no room, no right to write in the
// folder, a file size limit), an existing file keeps its bytes and no temporary file stays behind.
// Reports nothing itself; the caller says so.

#include <QByteArray>
#include <QString>
#include <csignal>
#include <vector>

class QWidget;

namespace qd {

// True when `path` now holds exactly `bytes`. An existing file is not replaced when it is no regular
// file or has no write permission (as the practice log between its writes), even for root; a symbolic
// link is followed and the file it names replaced.
bool WriteFileWhole(const QString& path, const QByteArray& bytes);

// One kind of file a window's "Als … speichern…" offers: the save dialog's filter and the suffix.
struct SaveKind {
    QString filter;   // e.g. "CSV-Tabellen (*.csv)"
    QString suffix;   // e.g. "csv"
};

// Asks through the save dialog (Platform.h) where to save, offering baseName with the first kind's
// suffix in the folder chosen last in this run of the program (at first the home folder). The chosen
// name's suffix, or else the chosen filter, tells the kind (its index goes to `kind`); a name without
// one of the suffixes gets the kind's suffix, and when a file of that name exists, a question whether
// to replace it. Empty when nothing is to be written.
QString AskSavePath(QWidget* parent, const QString& caption, const QString& baseName,
                    const std::vector<SaveKind>& kinds, size_t& kind);

// The box after a failed save: "Fehler beim Speichern der Datei!" and the path. Returns false.
bool ReportSaveFailure(QWidget* parent, const QString& path);

// While it lives, a file size limit makes the calling thread's writes fail instead of ending the
// program with SIGXFSZ.
class IgnoreFileSizeSignal {
public:
    IgnoreFileSizeSignal();
    ~IgnoreFileSizeSignal();
    IgnoreFileSizeSignal(const IgnoreFileSizeSignal&) = delete;
    IgnoreFileSizeSignal& operator=(const IgnoreFileSizeSignal&) = delete;

private:
    sigset_t old_ {};   // the thread's signal mask before
};

} // namespace qd
