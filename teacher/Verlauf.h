#pragma once
// TVerlauf, the progress window: the practice log as two charts over time, above the percentage right
// of every series, one line per exercise mode, below the average thinking time; a choice of mode and
// period; the charts saved as a picture (under a heading that says whose log, which exercises and which
// days it shows) and the chosen records as an Excel workbook or a CSV table. It reads the log off its
// own thread (ReadLogQuietly, so that a stalled file server cannot freeze it: the window says the log
// is being read and fills when it arrives) and never writes it; no file is replaced without a question. What it shows comes from
// the plain functions of teacher/Progress.h and teacher/Workbook.h; the window only turns their results into
// widgets. Made anew for each showing, modal on its parent.

#include "base/WholeFile.h"
#include "log/OffThread.h"
#include "log/PracticeLog.h"
#include "teacher/Progress.h"

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QGridLayout;
class QPushButton;

namespace qd {

// The heading of a saved picture, two lines: "Verlauf: " and whose log it is (the log folder's name;
// without one just "Verlauf"), then the exercise choice and the period with the dates it covers
// ("Übung: Alle Übungen, Zeitraum: Letzte 7 Tage (30.11.2026 bis 07.12.2026)"); for all days the
// dates of the first and last series shown.
QString PictureHeading(const QString& owner, const QString& modeChoice, Period period,
                       const std::vector<SeriesEntry>& selected, const QDateTime& now);

class TVerlauf : public QDialog {
    Q_OBJECT
public:
    explicit TVerlauf(QWidget* parent = nullptr);

    // Starts reading the log of that name in the configured log folder (or the given folder, a path
    // ending with "/") and returns at once. A missing log shows the empty chart, without the reader's
    // message; one that cannot be read says "Das Protokoll ist nicht lesbar."
    void ShowLogFile(const std::string& fileName);
    void ShowLogFile(const std::string& folder, const std::string& fileName);
    bool Reading() const { return reading; }
    // How the log is read (ReadLogQuietly; tests stop it). Called on a thread of its own.
    LogReader Reader;
    // Shows these log lines (Windows-1252, in file order).
    void ShowLines(const std::vector<std::string>& logLines);
    // Shows a log read already (the class overview's), of the child named `ownerName`.
    void ShowProgress(ProgressLog progress, const QString& ownerName);

    // "Als Bild speichern…" (PNG) and "Als Tabelle speichern…" (an Excel workbook, the first choice,
    // or CSV; the name's suffix decides, a name without a known one gets the chosen filter's): ask for
    // a file through the save dialog and write it whole. A suffix added here to a file that exists is
    // asked about first. False when nothing was chosen, the question was answered "Nein" or the file
    // could not be written (then a box says so).
    bool SavePicture();
    bool SaveTable();

    const std::vector<SeriesEntry>& Selected() const { return selected; }
    QImage ChartPicture() const;

    QComboBox* ModeChoice;
    QComboBox* PeriodChoice;
    QLabel* DamagedNote;
    QWidget* ChartArea;
    QChartView* PercentView;
    QChartView* TimeView;
    QWidget* Legend;   // one entry per mode shown: its colour and its whole title
    QLabel* EmptyNote;
    QPushButton* PictureButton;
    QPushButton* TableButton;
    QPushButton* CloseButton;

private:
    void Refill();
    void AlignPlots();
    void FillLegend(const ChartData& data);
    using FileKind = SaveKind;
    // The chosen path and the index of its kind; an empty path when nothing is to be written.
    QString AskPath(const QString& caption, const QString& baseName, const std::vector<FileKind>& kinds, size_t& kind);
    bool ReportFailure(const QString& path);
    QByteArray PictureBytes() const;

    ProgressLog log;
    bool reading = false;
    bool unreadable = false;
    unsigned generation = 0;
    OffThreadMail mail{this};
    std::vector<std::string> titles;
    std::vector<SeriesEntry> selected;
    QString owner;   // the log folder's name
    QGridLayout* legendGrid;
    QChart* percentChart;
    QChart* timeChart;
};

} // namespace qd
