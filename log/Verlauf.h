#pragma once
// TVerlauf, the progress window: the practice log as two charts over time, above the percentage right
// of every series, one line per exercise mode, below the average thinking time; a choice of mode and
// period; the charts saved as a picture and the chosen records as a table. It reads the log through
// ReadLogLines and never writes it. What it shows comes from the plain functions of log/Progress.h;
// the window only turns their results into widgets. Made anew for each showing, modal on its parent.

#include "log/Progress.h"

#include <QDialog>
#include <string>
#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;

namespace qd {

class TVerlauf : public QDialog {
    Q_OBJECT
public:
    explicit TVerlauf(QWidget* parent = nullptr);

    // Reads the log of that name in the configured log folder (or the given folder, a path ending with
    // "/"). A missing log shows the empty chart, without the reader's message.
    void ShowLogFile(const std::string& fileName);
    void ShowLogFile(const std::string& folder, const std::string& fileName);
    // Shows these log lines (Windows-1252, in file order).
    void ShowLines(const std::vector<std::string>& logLines);

    // "Als Bild speichern…" and "Als Tabelle speichern…": ask for a file through the save dialog and
    // write it whole; false when nothing was chosen or the file could not be written (then a box says
    // so).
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
    QLabel* EmptyNote;
    QPushButton* PictureButton;
    QPushButton* TableButton;
    QPushButton* CloseButton;

private:
    void Refill();
    void AlignPlots();
    bool Save(const QString& caption, const QString& name, const QString& filter, const QByteArray& bytes);
    QByteArray PictureBytes() const;

    ProgressLog log;
    std::vector<std::string> titles;
    std::vector<SeriesEntry> selected;
    QChart* percentChart;
    QChart* timeChart;
};

} // namespace qd
