#pragma once
// TKlassenuebersicht, the class overview: one row per child of the class folder with the numbers of
// teacher/ClassOverview.h, a choice of mode, period and order, the child's progress window on Enter or a
// double-click, and the overview saved as a table or a PDF report. It reads the children's logs in
// parallel and fills as they arrive (a progress bar and a stop button appear when that takes a
// while); it never writes into the class folder. Made anew for each showing, modal on its parent.

#include "teacher/ClassOverview.h"
#include "teacher/ClassReport.h"
#include "teacher/Verlauf.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QFutureWatcher>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace qd {

// The rows as the table shows them; sorting asks the plain SortRows.
class ClassRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetRows(std::vector<ClassRow> rows);   // keeps the current order
    const std::vector<ClassRow>& Rows() const { return rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    std::vector<ClassRow> rows;
    Column sortColumn = Column::Name;
    bool ascending = true;
};

class TKlassenuebersicht : public QDialog {
    Q_OBJECT
public:
    explicit TKlassenuebersicht(QWidget* parent = nullptr);
    ~TKlassenuebersicht() override;

    // Lists the children of the class folder (a path ending with "/") at once and starts reading
    // their logs; returns before they are read.
    void ShowClassFolder(const std::string& classFolder);
    // Stops reading; the children not read yet say so.
    void StopReading();
    bool Reading() const;

    // "Als Tabelle speichern…" (a workbook, or the overview as CSV) and "Als PDF speichern…": ask for
    // a file and write it whole; false when nothing was chosen or the file could not be written (then
    // a box says so).
    bool SaveTable();
    bool SavePdf();

    // How a child's log is read (the default reads the folder; tests slow it down). Called on
    // several threads at once.
    std::function<ChildLog(const std::string& classFolder, const std::string& folderName)> Reader;
    // What Enter or a double-click on a row does: the child's progress window by default.
    std::function<void(const ClassRow&)> OpenChild;
    // That progress window, not shown yet, made from the log this window read (the log is not read
    // again: on a file server it may have become anything meanwhile); null for a row not read.
    std::unique_ptr<TVerlauf> ProgressWindowFor(const ClassRow& row);

    const std::vector<ClassRow>& Rows() const { return model->Rows(); }
    // The row that has the focus, or null.
    const ClassRow* CurrentRow() const;

    QComboBox* ModeChoice;
    QComboBox* PeriodChoice;
    QComboBox* SortChoice;
    QCheckBox* Descending;
    QTableView* Table;
    QLabel* Status;
    QProgressBar* Progress;
    QPushButton* StopButton;
    QPushButton* OpenButton;
    QPushButton* TableButton;
    QPushButton* PdfButton;
    QPushButton* CloseButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void Arrived(int index);
    void Finished();
    void Refill();
    void ShowRows();
    bool UpdateModes(const ChildLog& child);   // true when the titles changed (the rows are then made anew)
    void UpdateStatus();
    void OpenCurrent();
    void SortChosen();
    std::string ChosenTitle() const;
    Period ChosenPeriod() const;
    ClassReport Report() const;   // what the window shows, for the exports

    ClassRowsModel* model;
    std::string classFolder;
    std::vector<std::string> folders;
    std::vector<ChildLogPtr> logs;   // by folder; null until read
    std::vector<ClassRow> byFolder;  // the rows for the current choice, by folder
    std::vector<std::string> titles;
    int arrived = 0;
    bool stopped = false;
    QFutureWatcher<ChildLogPtr> watcher;
};

} // namespace qd
