#pragma once
// Saving a file whole or not at all: the bytes go to a temporary file beside the target, which then
// takes the target's name in one step. Whatever fails on the way (no room, no right to write in the
// folder, a file size limit), an existing file keeps its bytes and no temporary file stays behind.
// Reports nothing itself; the caller says so.

#include <QByteArray>
#include <QString>
#include <csignal>
#include <functional>

class QWidget;

namespace qd {

// True when `path` now holds exactly `bytes`. An existing file is not replaced when it is no regular
// file or has no write permission (as the practice log between its writes), even for root; a symbolic
// link is followed and the file it names replaced.
bool WriteFileWhole(const QString& path, const QByteArray& bytes);

// "Als … speichern…" of a window: asks for a file through the save dialog (Platform.h), offering
// `name` in the home folder; a chosen name without suffix gets the suffix of `name`. The bytes are
// written whole; a failure is said in a box ("Fehler beim Speichern der Datei!" and the path). False
// when nothing was chosen or the file could not be written.
bool SaveWithDialog(QWidget* parent, const QString& caption, const QString& name, const QString& filter,
                    const QByteArray& bytes);
// The same with bytes made for the chosen path (its suffix may choose the format); empty bytes from
// `bytesFor` count as a failure.
bool SaveWithDialog(QWidget* parent, const QString& caption, const QString& name, const QString& filter,
                    const std::function<QByteArray(const QString& path)>& bytesFor);

// While it lives, a file size limit makes writes fail instead of ending the program with SIGXFSZ.
class IgnoreFileSizeSignal {
public:
    IgnoreFileSizeSignal();
    ~IgnoreFileSizeSignal();
    IgnoreFileSizeSignal(const IgnoreFileSizeSignal&) = delete;
    IgnoreFileSizeSignal& operator=(const IgnoreFileSizeSignal&) = delete;

private:
    struct sigaction old_ {};
};

} // namespace qd
