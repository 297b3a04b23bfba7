#include "teacher/Klassenuebersicht.h"

#include "base/Platform.h"
#include "base/ProgramIcon.h"
#include "base/WholeFile.h"
#include "log/Ansi.h"
#include "teacher/ClassReport.h"
#include "teacher/ClassWorkbook.h"
#include "teacher/Verlauf.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QDateEdit>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace qd {
namespace {

// Reading that has not ended after this long shows its progress and the way to stop it.
constexpr int kProgressDelayMs = 300;

QCollator GermanCollator()
{
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

// What the window chose last, for its next showing in this run of the program.
struct Remembered {
    bool set = false;
    std::string mode;
    int period = 0;
    int sortColumn = int(Column::Name);
    bool descending = false;
    int view = 0;
    QDate from, to;   // the free period's days
    int matrixOrder = int(MatrixOrder::Help);
    QSize size;
};
Remembered& Memory()
{
    static Remembered memory;
    return memory;
}

// A reason for the teacher to look (not only a note about the log).
constexpr unsigned kHelpHints = HintUnreadable | HintFalling | HintLow | HintAway;

QString FolderTitle(const std::string& folder)
{
    QString path = QFile::decodeName(QByteArray::fromStdString(folder));
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return QFileInfo(path).fileName();
}

} // namespace

// --- the table's model ------------------------------------------------------------------------------

void ClassRowsModel::SetRows(std::vector<ClassRow> newRows)
{
    beginResetModel();
    rows = std::move(newRows);
    SortRows(rows, sortColumn, ascending, GermanCollator());
    endResetModel();
}

int ClassRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows.size()); }

int ClassRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(Column::Count); }

QVariant ClassRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= rows.size())
        return {};
    const ClassRow& r = rows[size_t(index.row())];
    const Column column = Column(index.column());
    const bool values = r.read && r.readable;
    if (role == Qt::DisplayRole) {
        switch (column) {
        case Column::Name: return FromAnsi(r.name);
        case Column::Series: return values ? QString::number(r.series) : QString();
        case Column::Last: return FromAnsi(DateText(r.lastDate));
        case Column::Percent: return r.latestPercent >= 0 ? QString("%1 %").arg(r.latestPercent) : QString();
        case Column::Trend: return values ? TrendShown(r.trend) : QString();
        case Column::Seconds: return FromAnsi(SecondsText(r.meanCentiSeconds));
        case Column::Grade: return FromAnsi(r.grade);
        case Column::Hint: return FromAnsi(HintText(r));
        case Column::Count: break;
        }
    }
    if ((role == Qt::AccessibleTextRole || role == Qt::ToolTipRole) && column == Column::Trend && values)
        return FromAnsi(TrendText(r.trend))
            + (role == Qt::ToolTipRole ? FromAnsi(" (Mittel der letzten 5 Reihen gegen die 5 davor)") : QString());
    if (role == Qt::TextAlignmentRole)
        return column == Column::Name || column == Column::Hint ? int(Qt::AlignLeft | Qt::AlignVCenter)
               : column == Column::Trend || column == Column::Grade ? int(Qt::AlignCenter)
                                                                    : int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole && column == Column::Hint && (r.hints & kHelpHints))
        return QColor(170, 0, 0);
    if (role == Qt::ForegroundRole && column == Column::Trend && r.trend == Trend::Down)
        return QColor(170, 0, 0);
    return {};
}

QVariant ClassRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        && section >= 0 && section < int(Column::Count))
        return FromAnsi(ColumnTitle(Column(section)));
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ClassRowsModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= int(Column::Count))
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The selection and the focus belong to a child: they move with its row.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::string> childOf;
    for (const QModelIndex& index : before)
        childOf.push_back(index.isValid() && size_t(index.row()) < rows.size() ? rows[size_t(index.row())].folder
                                                                             : std::string());
    sortColumn = Column(column);
    ascending = order == Qt::AscendingOrder;
    SortRows(rows, sortColumn, ascending, GermanCollator());
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const auto at = std::find_if(rows.begin(), rows.end(), [&](const ClassRow& r) { return r.folder == childOf[size_t(i)]; });
        after << (at == rows.end() ? QModelIndex() : index(int(at - rows.begin()), before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// --- the window ---------------------------------------------------------------------------------------

TKlassenuebersicht::TKlassenuebersicht(QWidget* parent) : QDialog(parent)
{
    setObjectName("Klassenuebersicht");
    setWindowTitle(FromAnsi("Klassen\xFC" "bersicht"));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(true);
    const QSize screen = ScreenSize();
    const QSize size = Memory().size.isValid() ? Memory().size : QSize(920, 600);
    resize(std::min(size.width(), screen.width() - 40), std::min(size.height(), screen.height() - 60));

    Lister = [](const std::string& folder) { return ChildFolders(folder); };
    Reader = [](const std::string& folder, const std::string& name) { return ReadChild(folder, name); };
    OpenChild = [this](const ClassRow& row) {
        if (!row.read || !row.readable) {
            MessageBoxRequest box;
            box.caption = QCoreApplication::applicationName();
            box.text = FromAnsi("Das Protokoll von " + row.name + " ist " + (row.read ? "nicht lesbar." : "noch nicht gelesen."));
            box.icon = QMessageBox::Information;
            box.parent = this;
            ShowMessageBox(box);
            return;
        }
        if (const std::unique_ptr<TVerlauf> verlauf = ProgressWindowFor(row))
            verlauf->exec();
    };

    auto* modeLabel = new QLabel(FromAnsi("&\xDC" "bung:"), this);
    ModeChoice = new QComboBox(this);
    ModeChoice->setObjectName("ModeChoice");
    ModeChoice->setAccessibleName(FromAnsi("\xDC" "bung"));
    ModeChoice->setMinimumWidth(230);
    ModeChoice->addItem(FromAnsi("Alle \xDC" "bungen"));
    modeLabel->setBuddy(ModeChoice);
    auto* periodLabel = new QLabel("&Zeitraum:", this);
    PeriodChoice = new QComboBox(this);
    PeriodChoice->setObjectName("PeriodChoice");
    PeriodChoice->setAccessibleName("Zeitraum");
    for (Period p : Periods)
        PeriodChoice->addItem(FromAnsi(PeriodTitle(p)));
    PeriodChoice->addItem(FromAnsi("von \x85 bis \x85"));   // a free period: the days below
    periodLabel->setBuddy(PeriodChoice);
    FromDate = new QDateEdit(Now().date().addDays(-30), this);
    ToDate = new QDateEdit(Now().date(), this);
    for (QDateEdit* edit : {FromDate, ToDate}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat("dd.MM.yyyy");
        edit->hide();
    }
    FromDate->setObjectName("FromDate");
    FromDate->setAccessibleName("Zeitraum von");
    ToDate->setObjectName("ToDate");
    ToDate->setAccessibleName("Zeitraum bis");
    toLabel = new QLabel("bis", this);
    toLabel->hide();
    auto* sortLabel = new QLabel("&Sortieren nach:", this);
    SortChoice = new QComboBox(this);
    SortChoice->setObjectName("SortChoice");
    SortChoice->setAccessibleName("Sortieren nach");
    for (int c = 0; c < int(Column::Count); ++c)
        SortChoice->addItem(FromAnsi(ColumnTitle(Column(c))));
    sortLabel->setBuddy(SortChoice);
    Descending = new QCheckBox("&absteigend", this);
    Descending->setObjectName("Descending");
    Descending->setAccessibleName("absteigend sortieren");

    auto* tableLabel = new QLabel("&Kinder:", this);
    model = new ClassRowsModel(this);
    Table = new QTableView(this);
    Table->setObjectName("Table");
    Table->setAccessibleName("Kinder der Klasse");
    Table->setAccessibleDescription(FromAnsi("Eingabetaste oder Doppelklick zeigt den Verlauf des Kindes."));
    Table->setModel(model);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setTabKeyNavigation(false);   // Tab leaves the table for the buttons
    Table->setSortingEnabled(true);
    Table->sortByColumn(int(Column::Name), Qt::AscendingOrder);
    Table->verticalHeader()->hide();
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 8);
    Table->horizontalHeader()->setStretchLastSection(true);
    Table->horizontalHeader()->setSectionsClickable(true);
    // Each column as wide as its header with the sort arrow beside it, at the least.
    const int widths[] = {120, 55, 95, 75, 110, 85, 45};
    for (int c = 0; c < int(sizeof widths / sizeof widths[0]); ++c)
        Table->setColumnWidth(c, std::max(widths[c], Table->horizontalHeader()->sectionSizeHint(c)));
    Table->installEventFilter(this);
    tableLabel->setBuddy(Table);

    // The matrix: a cell per child and mode, reached cell by cell with the arrow keys.
    auto* orderLabel = new QLabel("R&eihenfolge:", this);
    MatrixOrderChoice = new QComboBox(this);
    MatrixOrderChoice->setObjectName("MatrixOrderChoice");
    MatrixOrderChoice->setAccessibleName("Reihenfolge der Matrix");
    for (MatrixOrder o : {MatrixOrder::Help, MatrixOrder::Name})
        MatrixOrderChoice->addItem(FromAnsi(MatrixOrderTitle(o)));
    orderLabel->setBuddy(MatrixOrderChoice);
    matrixModel = new ClassMatrixModel(this);
    Matrix = new QTableView(this);
    Matrix->setObjectName("Matrix");
    Matrix->setAccessibleName(FromAnsi("Noten je Kind und \xDC" "bung"));
    Matrix->setAccessibleDescription(FromAnsi("Pfeiltasten gehen von Zelle zu Zelle; Eingabetaste zeigt den Verlauf des Kindes."));
    Matrix->setModel(matrixModel);
    Matrix->setItemDelegate(new GradeCellDelegate(Matrix));
    Matrix->setWordWrap(true);   // the reasons, in as many lines as they take
    Matrix->setSelectionBehavior(QAbstractItemView::SelectItems);
    Matrix->setSelectionMode(QAbstractItemView::SingleSelection);
    Matrix->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Matrix->setTabKeyNavigation(false);
    Matrix->verticalHeader()->hide();
    Matrix->verticalHeader()->setDefaultSectionSize(Matrix->fontMetrics().height() + 10);
    Matrix->horizontalHeader()->setStretchLastSection(true);
    // The modes' titles wrap in narrow columns: room for three lines.
    Matrix->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    Matrix->horizontalHeader()->setMinimumHeight(3 * Matrix->fontMetrics().height() + 10);
    Matrix->setColumnWidth(0, 120);
    for (int c = 1; c < matrixModel->ReasonColumn(); ++c)
        Matrix->setColumnWidth(c, 86);
    Matrix->installEventFilter(this);
    auto* matrixPage = new QWidget(this);
    auto* orderRow = new QHBoxLayout;
    orderRow->addWidget(orderLabel);
    orderRow->addWidget(MatrixOrderChoice);
    orderRow->addWidget(new QLabel(FromAnsi("Note der letzten (bis zu) 5 Reihen je \xDC" "bung; leer: nicht ge\xFC" "bt"), this));
    orderRow->addStretch(1);
    auto* matrixLayout = new QVBoxLayout(matrixPage);
    matrixLayout->setContentsMargins(4, 4, 4, 4);
    matrixLayout->addLayout(orderRow);
    matrixLayout->addWidget(Matrix, 1);
    ClassChart = new ClassChartView(this);
    Views = new QTabWidget(this);
    Views->setObjectName("Views");
    Views->setAccessibleName("Ansicht");
    Views->addTab(Table, "&Liste");
    Views->addTab(matrixPage, "&Matrix");
    Views->addTab(ClassChart, "Klasse als &Ganzes");
    Views->tabBar()->setAccessibleName("Ansicht");

    Status = new QLabel(this);
    Status->setObjectName("Status");
    Status->setAccessibleName("Stand des Lesens");
    Progress = new QProgressBar(this);
    Progress->setObjectName("Progress");
    Progress->setAccessibleName("Lesefortschritt");
    Progress->setMaximumWidth(220);
    StopButton = new QPushButton("Lesen a&bbrechen", this);
    StopButton->setObjectName("StopButton");
    StopButton->setAccessibleName("Lesen abbrechen");
    Progress->hide();
    StopButton->hide();
    RefreshButton = new QPushButton("Aktualisie&ren", this);
    RefreshButton->setObjectName("RefreshButton");
    RefreshButton->setAccessibleName("Aktualisieren");
    RefreshButton->setAccessibleDescription(FromAnsi("Liest die Protokolle neu (F5)."));
    RefreshButton->setToolTip(FromAnsi("Liest die Protokolle neu (F5)"));

    OpenButton = new QPushButton("&Verlauf zeigen", this);
    OpenButton->setObjectName("OpenButton");
    OpenButton->setAccessibleName("Verlauf des Kindes zeigen");
    TableButton = new QPushButton(FromAnsi("Als &Tabelle speichern\x85"), this);
    TableButton->setObjectName("TableButton");
    TableButton->setAccessibleName("Als Tabelle speichern");
    PdfButton = new QPushButton(FromAnsi("Als &PDF speichern\x85"), this);
    PdfButton->setObjectName("PdfButton");
    PdfButton->setAccessibleName("Als PDF speichern");
    ChildPdfButton = new QPushButton(FromAnsi("PDF &f\xFCr dieses Kind\x85"), this);
    ChildPdfButton->setObjectName("ChildPdfButton");
    ChildPdfButton->setAccessibleName(FromAnsi("PDF f\xFCr das gew\xE4hlte Kind speichern"));
    ChildPdfButton->setToolTip(FromAnsi("Die Seite des gew\xE4hlten Kindes allein, etwa f\xFCr einen Elternabend"));
    PrintButton = new QPushButton(FromAnsi("&Drucken\x85"), this);
    PrintButton->setObjectName("PrintButton");
    PrintButton->setAccessibleName("Drucken");
    CloseButton = new QPushButton(FromAnsi("Schlie\xDF" "en"), this);
    CloseButton->setObjectName("CloseButton");
    CloseButton->setAccessibleName(FromAnsi("Schlie\xDF" "en"));
    for (QPushButton* b : {StopButton, RefreshButton, OpenButton, TableButton, PdfButton, ChildPdfButton, PrintButton, CloseButton})
        b->setAutoDefault(false);   // Enter in the table opens the child, it presses no button

    auto* choices = new QHBoxLayout;
    choices->addWidget(modeLabel);
    choices->addWidget(ModeChoice);
    choices->addSpacing(10);
    choices->addWidget(periodLabel);
    choices->addWidget(PeriodChoice);
    choices->addSpacing(10);
    choices->addWidget(sortLabel);
    choices->addWidget(SortChoice);
    choices->addWidget(Descending);
    choices->addStretch(1);
    auto* reading = new QHBoxLayout;
    reading->addWidget(tableLabel);
    reading->addStretch(1);
    reading->addWidget(Status);
    reading->addWidget(Progress);
    reading->addWidget(StopButton);
    reading->addWidget(RefreshButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OpenButton);
    buttons->addWidget(TableButton);
    buttons->addWidget(PdfButton);
    buttons->addWidget(ChildPdfButton);
    buttons->addWidget(PrintButton);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(8, 8, 8, 8);
    all->addLayout(choices);
    // The free period's days on a line of their own, so that the window stays as narrow as before.
    auto* days = new QHBoxLayout;
    fromLabel = new QLabel("von", this);
    fromLabel->hide();
    days->addSpacing(periodLabel->sizeHint().width() + modeLabel->sizeHint().width() + ModeChoice->minimumWidth() + 16);
    days->addWidget(fromLabel);
    days->addWidget(FromDate);
    days->addWidget(toLabel);
    days->addWidget(ToDate);
    days->addStretch(1);
    all->addLayout(days);
    all->addLayout(reading);
    all->addWidget(Views, 1);
    all->addLayout(buttons);

    QWidget::setTabOrder(ModeChoice, PeriodChoice);
    QWidget::setTabOrder(PeriodChoice, FromDate);
    QWidget::setTabOrder(FromDate, ToDate);
    QWidget::setTabOrder(ToDate, SortChoice);
    QWidget::setTabOrder(SortChoice, Descending);
    QWidget::setTabOrder(Descending, Views);
    QWidget::setTabOrder(Views, Table);
    QWidget::setTabOrder(Table, MatrixOrderChoice);
    QWidget::setTabOrder(MatrixOrderChoice, Matrix);
    QWidget::setTabOrder(Matrix, ClassChart);
    QWidget::setTabOrder(ClassChart, StopButton);
    QWidget::setTabOrder(StopButton, RefreshButton);
    QWidget::setTabOrder(RefreshButton, OpenButton);
    QWidget::setTabOrder(OpenButton, TableButton);
    QWidget::setTabOrder(TableButton, PdfButton);
    QWidget::setTabOrder(PdfButton, ChildPdfButton);
    QWidget::setTabOrder(ChildPdfButton, PrintButton);
    QWidget::setTabOrder(PrintButton, CloseButton);

    // The remembered choices; the mode is chosen once a log names it.
    if (Memory().set) {
        wantedMode = Memory().mode;
        if (Memory().from.isValid()) {
            FromDate->setDate(Memory().from);
            ToDate->setDate(Memory().to);
        }
        PeriodChoice->setCurrentIndex(std::clamp(Memory().period, 0, PeriodChoice->count() - 1));
        ShowFreeDays();
        SortChoice->setCurrentIndex(std::clamp(Memory().sortColumn, 0, SortChoice->count() - 1));
        Descending->setChecked(Memory().descending);
        Table->sortByColumn(SortChoice->currentIndex(), Descending->isChecked() ? Qt::DescendingOrder : Qt::AscendingOrder);
        MatrixOrderChoice->setCurrentIndex(std::clamp(Memory().matrixOrder, 0, MatrixOrderChoice->count() - 1));
        matrixModel->SetOrder(MatrixOrder(MatrixOrderChoice->currentIndex()));
        Views->setCurrentIndex(std::clamp(Memory().view, 0, Views->count() - 1));
    }

    connect(ModeChoice, &QComboBox::currentIndexChanged, this, [this] {
        wantedMode = ChosenTitle();
        Refill();
    });
    connect(PeriodChoice, &QComboBox::currentIndexChanged, this, [this] {
        ShowFreeDays();
        Refill();
    });
    for (QDateEdit* edit : {FromDate, ToDate})
        connect(edit, &QDateEdit::dateChanged, this, [this] {
            if (PeriodChoice->currentIndex() == int(std::size(Periods)))
                Refill();
        });
    connect(SortChoice, &QComboBox::currentIndexChanged, this, [this] { SortChosen(); });
    connect(Descending, &QCheckBox::toggled, this, [this] { SortChosen(); });
    connect(Table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        const QSignalBlocker a(SortChoice), b(Descending);
        SortChoice->setCurrentIndex(column);
        Descending->setChecked(order == Qt::DescendingOrder);
    });
    connect(Table, &QTableView::doubleClicked, this, [this] { OpenCurrent(); });
    connect(Matrix, &QTableView::doubleClicked, this, [this] { OpenCurrent(); });
    connect(MatrixOrderChoice, &QComboBox::currentIndexChanged, this, [this](int i) { ShowMatrix(MatrixOrder(i)); });
    connect(Views, &QTabWidget::currentChanged, this, [this] { UpdateClassChart(); });
    connect(OpenButton, &QPushButton::clicked, this, [this] { OpenCurrent(); });
    connect(StopButton, &QPushButton::clicked, this, [this] { StopReading(); });
    connect(RefreshButton, &QPushButton::clicked, this, [this] { Refresh(); });
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, [this] { Refresh(); });
    connect(TableButton, &QPushButton::clicked, this, [this] { SaveTable(); });
    connect(PdfButton, &QPushButton::clicked, this, [this] { SavePdf(); });
    connect(ChildPdfButton, &QPushButton::clicked, this, [this] { SaveChildPdf(); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { Print(); });
    AskPrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle("Drucken");
        return dialog.exec() == QDialog::Accepted;
    };
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

TKlassenuebersicht::~TKlassenuebersicht()
{
    // Listing and reading still under way end on their own, unwatched; nothing waits for them.
    mail.Close();
}

void TKlassenuebersicht::ShowClassFolder(const std::string& folder)
{
    classFolder = folder;
    ++generation;
    folders.clear();
    logs.clear();
    arrived = 0;
    listed = false;
    stopped = false;
    setWindowTitle(FromAnsi("Klassen\xFC" "bersicht \x96 ") + FolderTitle(folder));
    Refill();
    Progress->setRange(0, 0);   // busy until the children are known
    UpdateStatus();

    const unsigned listing = generation;
    auto list = Lister;
    mail.Run<std::vector<std::string>>(
        [list, folder]() -> std::vector<std::string> {
            try {
                return list(folder);
            } catch (...) {
                return {};
            }
        },
        [this, listing](std::vector<std::string> names) {
            if (listing == generation && !stopped)
                Listed(std::move(names));
        });
    QTimer::singleShot(kProgressDelayMs, this, [this, listing] {
        if (listing == generation && Reading()) {
            Progress->show();
            StopButton->show();
        }
    });
}

void TKlassenuebersicht::Refresh()
{
    if (const ClassRow* row = CurrentRow())
        wantedFolder = row->folder;
    ShowClassFolder(classFolder);
}

void TKlassenuebersicht::Listed(std::vector<std::string> names)
{
    folders = std::move(names);
    logs.assign(folders.size(), nullptr);
    listed = true;
    Refill();
    Progress->setRange(0, int(folders.size()));
    Progress->setValue(0);
    UpdateStatus();
    if (folders.empty()) {
        Finished();
        return;
    }
    const unsigned reading = generation;
    auto read = Reader;
    const std::string classPath = classFolder;
    for (size_t i = 0; i < folders.size(); ++i) {
        const std::string name = folders[i];
        mail.Run<ChildLogPtr>(
            [read, classPath, name]() -> ChildLogPtr {
                // A failure reading one child (memory, a reader's exception) makes only that child's
                // row "nicht lesbar" (a null result).
                try {
                    return std::make_shared<const ChildLog>(read(classPath, name));
                } catch (...) {
                    return nullptr;
                }
            },
            [this, reading, i](ChildLogPtr log) {
                if (reading == generation && !stopped)
                    Arrived(i, std::move(log));
            });
    }
}

bool TKlassenuebersicht::Reading() const { return !stopped && (!listed || arrived < int(folders.size())); }

void TKlassenuebersicht::StopReading()
{
    if (!Reading())
        return;
    stopped = true;
    Progress->hide();
    StopButton->hide();
    Refill();
    UpdateStatus();
}

void TKlassenuebersicht::Arrived(size_t index, ChildLogPtr log)
{
    if (index >= logs.size() || logs[index])
        return;
    if (!log)
        log = std::make_shared<const ChildLog>(MakeChildLog(classFolder, ChildLines{folders[index], false, {}}));
    logs[index] = std::move(log);
    ++arrived;
    Progress->setValue(arrived);
    if (!UpdateModes(*logs[index])) {
        // Only this child's row is new.
        byFolder[index] = MakeRow(*logs[index], ChosenTitle(), ChosenPeriod(), Now());
        matrixByFolder[index] = MakeMatrixRow(*logs[index], ChosenPeriod(), Now());
        ShowRows();
    }
    UpdateStatus();
    if (arrived == int(folders.size()))
        Finished();
}

void TKlassenuebersicht::Finished()
{
    Progress->hide();
    StopButton->hide();
    Refill();
    UpdateStatus();
}

void TKlassenuebersicht::UpdateStatus()
{
    const int n = int(folders.size());
    QString text;
    if (!listed)
        text = stopped ? QString("Lesen abgebrochen: der Klassenordner wurde nicht gelesen")
                       : FromAnsi("Klassenordner wird gelesen \x85");
    else if (n == 0)
        text = FromAnsi("Keine Kinder im Klassenordner (keine Unterordner).");
    else if (stopped && arrived < n)
        text = QString("Lesen abgebrochen: %1 von %2 Protokollen gelesen").arg(arrived).arg(n);
    else if (arrived < n)
        text = QString("%1 von %2 Protokollen gelesen").arg(arrived).arg(n);
    else
        text = n == 1 ? QString("1 Kind") : QString("%1 Kinder").arg(n);
    Status->setText(text);
    Status->setAccessibleDescription(text);
    TableButton->setEnabled(!Reading());
    PdfButton->setEnabled(!Reading());
    ChildPdfButton->setEnabled(!Reading());
    PrintButton->setEnabled(!Reading());
}

bool TKlassenuebersicht::UpdateModes(const ChildLog& child)
{
    // The titles known so far and this child's, in the progress window's order.
    auto known = std::make_shared<ChildLog>();
    for (const std::string& t : titles) {
        SeriesEntry e;
        e.title = t;
        known->entries.push_back(e);
    }
    std::vector<std::string> now = ClassModeTitles({known, ChildLogPtr(&child, [](const ChildLog*) {})});
    if (now == titles)
        return false;
    titles = std::move(now);
    {
        const QSignalBlocker quiet(ModeChoice);
        ModeChoice->clear();
        ModeChoice->addItem(FromAnsi("Alle \xDC" "bungen"));
        for (const std::string& t : titles)
            ModeChoice->addItem(FromAnsi(t));
        const auto wanted = std::find(titles.begin(), titles.end(), wantedMode);
        ModeChoice->setCurrentIndex(wanted == titles.end() ? 0 : int(wanted - titles.begin()) + 1);
    }
    Refill();
    return true;
}

std::string TKlassenuebersicht::ChosenTitle() const
{
    const int mode = ModeChoice->currentIndex();
    return mode > 0 && size_t(mode) <= titles.size() ? titles[size_t(mode - 1)] : std::string();
}

Period TKlassenuebersicht::ChosenPeriod() const
{
    const int i = PeriodChoice->currentIndex();
    if (i == int(std::size(Periods)))
        return Period::Between(FromDate->date(), ToDate->date());
    return i >= 0 && i < int(std::size(Periods)) ? Periods[i] : Period::All;
}

void TKlassenuebersicht::ShowFreeDays()
{
    const bool free = PeriodChoice->currentIndex() == int(std::size(Periods));
    fromLabel->setVisible(free);
    FromDate->setVisible(free);
    toLabel->setVisible(free);
    ToDate->setVisible(free);
}

void TKlassenuebersicht::Refill()
{
    const std::string title = ChosenTitle();
    const Period period = ChosenPeriod();
    const QDateTime now = Now();
    byFolder.clear();
    byFolder.reserve(folders.size());
    matrixByFolder.clear();
    matrixByFolder.reserve(folders.size());
    for (size_t i = 0; i < folders.size(); ++i) {
        byFolder.push_back(logs[i] ? MakeRow(*logs[i], title, period, now) : UnreadRow(classFolder, folders[i], stopped));
        matrixByFolder.push_back(logs[i] ? MakeMatrixRow(*logs[i], period, now) : UnreadMatrixRow(byFolder.back()));
    }
    ShowRows();
}

void TKlassenuebersicht::ShowRows()
{
    // The focus stays on the same child (after "Aktualisieren" once its row is there again); the
    // first child has it at first.
    const ClassRow* current = CurrentRow();
    const std::string keep = current ? current->folder : wantedFolder;
    const int column = Table->currentIndex().isValid() ? Table->currentIndex().column() : 0;
    model->SetRows(byFolder);
    int focus = keep.empty() && !model->Rows().empty() ? 0 : -1;
    for (size_t i = 0; i < model->Rows().size(); ++i)
        if (!keep.empty() && model->Rows()[i].folder == keep) {
            focus = int(i);
            wantedFolder.clear();
            break;
        }
    if (focus < 0 && !wantedFolder.empty() && listed && !model->Rows().empty()) {
        focus = 0;   // that child's folder is gone
        wantedFolder.clear();
    }
    if (focus >= 0)
        Table->setCurrentIndex(model->index(focus, column));
    ShowMatrix();
    UpdateClassChart();
}

void TKlassenuebersicht::ShowMatrix(std::optional<MatrixOrder> order)
{
    // The focus stays on the same child and mode.
    const QModelIndex at = Matrix->currentIndex();
    const std::string keep = at.isValid() && size_t(at.row()) < matrixModel->Rows().size()
                                 ? matrixModel->Rows()[size_t(at.row())].folder
                                 : std::string();
    if (order)
        matrixModel->SetOrder(*order);
    matrixModel->SetRows(matrixByFolder);
    Matrix->resizeRowsToContents();
    const auto& rows = matrixModel->Rows();
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const MatrixRow& r) { return r.folder == keep; });
    if (found != rows.end())
        Matrix->setCurrentIndex(matrixModel->index(int(found - rows.begin()), at.column()));
    else if (!rows.empty())
        Matrix->setCurrentIndex(matrixModel->index(0, 0));
}

void TKlassenuebersicht::UpdateClassChart()
{
    if (Views->currentWidget() != ClassChart)
        return;
    ClassChart->Show(WeeklyClassMeans(logs, ChosenTitle(), ChosenPeriod(), Now()), GradeCounts(byFolder));
}

void TKlassenuebersicht::SortChosen()
{
    Table->sortByColumn(SortChoice->currentIndex(), Descending->isChecked() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

const ClassRow* TKlassenuebersicht::CurrentRow() const
{
    if (Views->currentIndex() == 1) {   // the matrix's child
        const QModelIndex at = Matrix->currentIndex();
        if (!at.isValid() || size_t(at.row()) >= matrixModel->Rows().size())
            return nullptr;
        const std::string& folder = matrixModel->Rows()[size_t(at.row())].folder;
        for (const ClassRow& r : model->Rows())
            if (r.folder == folder)
                return &r;
        return nullptr;
    }
    const QModelIndex index = Table->currentIndex();
    if (!index.isValid() || size_t(index.row()) >= model->Rows().size())
        return nullptr;
    return &model->Rows()[size_t(index.row())];
}

void TKlassenuebersicht::OpenCurrent()
{
    if (const ClassRow* row = CurrentRow(); row && OpenChild) {
        const ClassRow copy = *row;   // the rows may be refilled meanwhile
        OpenChild(copy);
    }
}

std::unique_ptr<TVerlauf> TKlassenuebersicht::ProgressWindowFor(const ClassRow& row)
{
    const auto read = std::find_if(logs.begin(), logs.end(), [&](const ChildLogPtr& l) { return l && l->folder == row.folder; });
    if (read == logs.end() || !(*read)->readable)
        return nullptr;
    auto verlauf = std::make_unique<TVerlauf>(this);
    verlauf->setWindowTitle(FromAnsi("Verlauf \x96 " + row.name));
    verlauf->ShowProgress({(*read)->entries, (*read)->damaged}, FromAnsi((*read)->name));
    // The same choice as here.
    verlauf->ModeChoice->setCurrentIndex(std::max(0, verlauf->ModeChoice->findText(ModeChoice->currentText())));
    // The progress window has no free period: it shows all days then.
    const int period = PeriodChoice->currentIndex();
    verlauf->PeriodChoice->setCurrentIndex(period < verlauf->PeriodChoice->count() ? period : 0);
    return verlauf;
}

bool TKlassenuebersicht::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == Table || watched == Matrix) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TKlassenuebersicht::Remember() const
{
    Remembered& m = Memory();
    m.set = true;
    m.mode = wantedMode;
    m.period = PeriodChoice->currentIndex();
    m.from = FromDate->date();
    m.to = ToDate->date();
    m.sortColumn = SortChoice->currentIndex();
    m.descending = Descending->isChecked();
    m.view = Views->currentIndex();
    m.matrixOrder = MatrixOrderChoice->currentIndex();
    m.size = size();
}

void TKlassenuebersicht::done(int result)
{
    Remember();
    StopReading();
    QDialog::done(result);
}

bool TKlassenuebersicht::SaveTable()
{
    size_t kind = 0;
    const QString path = AskSavePath(this, "Als Tabelle speichern", ExportName(Report()),
                                     {{"Excel-Arbeitsmappen (*.xlsx)", "xlsx"}, {"CSV-Tabellen (*.csv)", "csv"}}, kind);
    if (path.isEmpty())
        return false;
    QByteArray bytes;
    if (kind == 0) {
        bytes = ClassWorkbookBytes(Report());
    } else {
        const std::string table = OverviewTable(model->Rows());
        bytes = QByteArray(table.data(), qsizetype(table.size()));
    }
    return (!bytes.isEmpty() && WriteFileWhole(path, bytes)) || ReportSaveFailure(this, path);
}

ClassReport TKlassenuebersicht::Report() const
{
    ClassReport report;
    report.className = ToAnsi(FolderTitle(classFolder));
    report.modeTitle = ChosenTitle();
    report.period = ChosenPeriod();
    report.now = Now();
    report.rows = model->Rows();
    report.titles = titles;
    for (const ClassRow& row : report.rows) {
        ChildLogPtr log;
        for (size_t i = 0; i < folders.size(); ++i)
            if (logs[i] && logs[i]->folder == row.folder)
                log = logs[i];
        report.logs.push_back(log);
    }
    AddClassPicture(report, matrixModel->Order());
    return report;
}

bool TKlassenuebersicht::SavePdf()
{
    size_t kind = 0;
    const QString path = AskSavePath(this, "Als PDF speichern", ExportName(Report()),
                                     {{"PDF-Dokumente (*.pdf)", "pdf"}}, kind);
    if (path.isEmpty())
        return false;
    return WriteFileWhole(path, ClassReportPdf(Report())) || ReportSaveFailure(this, path);
}


bool TKlassenuebersicht::SaveChildPdf()
{
    const ClassRow* current = CurrentRow();
    if (!current)
        return false;
    const ClassReport report = Report();
    size_t row = 0;
    while (row < report.rows.size() && report.rows[row].folder != current->folder)
        ++row;
    size_t kind = 0;
    const QString path = AskSavePath(this, FromAnsi("PDF f\xFCr dieses Kind speichern"), ChildExportName(report, row),
                                     {{"PDF-Dokumente (*.pdf)", "pdf"}}, kind);
    if (path.isEmpty())
        return false;
    const QByteArray pdf = ChildReportPdf(report, row);
    return (!pdf.isEmpty() && WriteFileWhole(path, pdf)) || ReportSaveFailure(this, path);
}

bool TKlassenuebersicht::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!AskPrinter || !AskPrinter(printer))
        return false;
    if (PrintReport(printer, Report()))
        return true;
    MessageBoxRequest box;
    box.caption = QCoreApplication::applicationName();
    box.text = FromAnsi("Der Bericht lie\xDF sich nicht drucken.");
    box.icon = QMessageBox::Warning;
    box.parent = this;
    ShowMessageBox(box);
    return false;
}

} // namespace qd
