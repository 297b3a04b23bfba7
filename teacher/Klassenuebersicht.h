#pragma once
// TKlassenuebersicht, the class overview: one row per child of the class folder with the numbers of
// teacher/ClassOverview.h, a choice of mode, period and order, the child's progress window on Enter or a
// double-click, and the overview saved as a table or a PDF report. Three views on tabs: the list, the
// matrix of children and modes ("Wer braucht Hilfe?" first), and the class as a whole. Nothing here waits on the file
// server: the class folder is listed and each child's log read on threads of their own (log/OffThread.h),
// the window shows at once and fills as they arrive (a progress bar and a stop button appear when
// that takes a while), a read stuck on the server costs only its own row, and closing never waits.
// It never writes into the class folder. "Aktualisieren" (F5) reads everything again. Made anew for
// each showing, modal on its parent; the choices of mode, period and order and the window's size are
// remembered for the next showing.

#include "teacher/ClassOverview.h"
#include "teacher/ClassReport.h"
#include "teacher/ClassViews.h"
#include "log/OffThread.h"
#include "teacher/Verlauf.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPrinter;
class QPushButton;
class QTabWidget;
class QTableView;

namespace qd {

// The rows as the table shows them; sorting asks the plain SortRows.
class ClassRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetRows(std::vector<ClassRow> rows);   // keeps the current order
    // Sorting keeps the selection and the focus on the same child, not on the same row number.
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

    // Starts listing the children of the class folder (a path ending with "/") and reading their
    // logs, each off the window's thread; returns at once.
    void ShowClassFolder(const std::string& classFolder);
    // "Aktualisieren" (F5): lists and reads again, keeping the choices, the order and the child that
    // has the focus.
    void Refresh();
    // Stops reading; the children not read yet say so.
    void StopReading();
    bool Reading() const;   // listing or reading

    // "Als Tabelle speichern…" (a workbook, or the overview as CSV) and "Als PDF speichern…": ask for
    // a file and write it whole; false when nothing was chosen or the file could not be written (then
    // a box says so).
    bool SaveTable();
    bool SavePdf();
    // "PDF für dieses Kind…": the page of the child that has the focus alone, for a parents' evening.
    bool SaveChildPdf();
    // "Drucken…": asks for a printer (AskPrinter) and prints the report as the PDF lays it out; false
    // when nothing was chosen or printing failed (then a box says so).
    bool Print();
    // The print dialog; tests set the printer themselves (to a PDF file) and return true.
    std::function<bool(QPrinter&)> AskPrinter;

    // How the class folder is listed and a child's log read (the defaults ChildFolders and ReadChild;
    // tests slow them down or stop them). Called on threads of their own, several at once.
    std::function<std::vector<std::string>(const std::string& classFolder)> Lister;
    std::function<ChildLog(const std::string& classFolder, const std::string& folderName)> Reader;
    // What Enter or a double-click on a row does: the child's progress window by default.
    std::function<void(const ClassRow&)> OpenChild;
    // That progress window, not shown yet, made from the log this window read (the log is not read
    // again: on a file server it may have become anything meanwhile); null for a row not read.
    std::unique_ptr<TVerlauf> ProgressWindowFor(const ClassRow& row);

    const std::vector<ClassRow>& Rows() const { return model->Rows(); }
    // The matrix's rows in the order shown (the period chosen; every mode).
    const std::vector<MatrixRow>& MatrixRows() const { return matrixModel->Rows(); }
    // The row that has the focus, or null.
    const ClassRow* CurrentRow() const;

    QComboBox* ModeChoice;
    QComboBox* PeriodChoice;    // the presets, then "von … bis …": the days of FromDate and ToDate
    QDateEdit* FromDate;
    QDateEdit* ToDate;
    QComboBox* SortChoice;
    QCheckBox* Descending;
    QTabWidget* Views;          // "Liste", "Matrix", "Klasse als Ganzes"
    QTableView* Table;
    QComboBox* MatrixOrderChoice;
    QTableView* Matrix;
    ClassChartView* ClassChart;
    QLabel* Status;
    QProgressBar* Progress;
    QPushButton* StopButton;
    QPushButton* RefreshButton;
    QPushButton* OpenButton;
    QPushButton* TableButton;
    QPushButton* PdfButton;
    QPushButton* ChildPdfButton;
    QPushButton* PrintButton;
    QPushButton* CloseButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void Listed(std::vector<std::string> names);
    void Arrived(size_t index, ChildLogPtr log);
    void Finished();
    void Refill();
    void ShowRows();
    void ShowMatrix(std::optional<MatrixOrder> order = std::nullopt);   // and a new order
    void UpdateClassChart();   // only while it is shown: the weekly means read every series
    bool UpdateModes(const ChildLog& child);   // true when the titles changed (the rows are then made anew)
    void UpdateStatus();
    void OpenCurrent();
    void SortChosen();
    std::string ChosenTitle() const;
    Period ChosenPeriod() const;
    void ShowFreeDays();   // the date fields, while a free period is chosen
    ClassReport Report() const;   // what the window shows, for the exports
    void Remember() const;

    ClassRowsModel* model;
    std::string classFolder;
    std::vector<std::string> folders;
    std::vector<ChildLogPtr> logs;   // by folder; null until read
    std::vector<ClassRow> byFolder;  // the rows for the current choice, by folder
    std::vector<MatrixRow> matrixByFolder;
    ClassMatrixModel* matrixModel;
    QLabel* fromLabel;
    QLabel* toLabel;
    std::vector<std::string> titles;
    std::string wantedMode;     // the mode chosen, chosen again when its title is known
    std::string wantedFolder;   // the child to have the focus once its row is there again
    int arrived = 0;
    bool listed = false;
    bool stopped = false;
    unsigned generation = 0;    // results of an earlier listing or reading are not taken
    OffThreadMail mail{this};
};

} // namespace qd
