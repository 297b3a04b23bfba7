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
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentMap>
#include <system_error>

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

QString TrendArrow(Trend trend)
{
    switch (trend) {
    case Trend::Up: return QString(QChar(0x2191));
    case Trend::Down: return QString(QChar(0x2193));
    case Trend::Level: return QString(QChar(0x2192));
    case Trend::None: break;
    }
    return QString(QChar(0x2013));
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
        case Column::Trend: return values ? TrendArrow(r.trend) : QString();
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
    emit layoutAboutToBeChanged();
    sortColumn = Column(column);
    ascending = order == Qt::AscendingOrder;
    SortRows(rows, sortColumn, ascending, GermanCollator());
    emit layoutChanged();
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
    resize(std::min(920, screen.width() - 40), std::min(600, screen.height() - 60));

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
    periodLabel->setBuddy(PeriodChoice);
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
    const int widths[] = {150, 55, 95, 75, 50, 85, 45};
    for (int c = 0; c < int(sizeof widths / sizeof widths[0]); ++c)
        Table->setColumnWidth(c, widths[c]);
    Table->installEventFilter(this);
    tableLabel->setBuddy(Table);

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

    OpenButton = new QPushButton("&Verlauf zeigen", this);
    OpenButton->setObjectName("OpenButton");
    OpenButton->setAccessibleName("Verlauf des Kindes zeigen");
    TableButton = new QPushButton(FromAnsi("Als &Tabelle speichern\x85"), this);
    TableButton->setObjectName("TableButton");
    TableButton->setAccessibleName("Als Tabelle speichern");
    PdfButton = new QPushButton(FromAnsi("Als &PDF speichern\x85"), this);
    PdfButton->setObjectName("PdfButton");
    PdfButton->setAccessibleName("Als PDF speichern");
    CloseButton = new QPushButton(FromAnsi("Schlie\xDF" "en"), this);
    CloseButton->setObjectName("CloseButton");
    CloseButton->setAccessibleName(FromAnsi("Schlie\xDF" "en"));
    for (QPushButton* b : {StopButton, OpenButton, TableButton, PdfButton, CloseButton})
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
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OpenButton);
    buttons->addWidget(TableButton);
    buttons->addWidget(PdfButton);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(8, 8, 8, 8);
    all->addLayout(choices);
    all->addLayout(reading);
    all->addWidget(Table, 1);
    all->addLayout(buttons);

    QWidget::setTabOrder(ModeChoice, PeriodChoice);
    QWidget::setTabOrder(PeriodChoice, SortChoice);
    QWidget::setTabOrder(SortChoice, Descending);
    QWidget::setTabOrder(Descending, Table);
    QWidget::setTabOrder(Table, StopButton);
    QWidget::setTabOrder(StopButton, OpenButton);
    QWidget::setTabOrder(OpenButton, TableButton);
    QWidget::setTabOrder(TableButton, PdfButton);
    QWidget::setTabOrder(PdfButton, CloseButton);

    connect(ModeChoice, &QComboBox::currentIndexChanged, this, [this] { Refill(); });
    connect(PeriodChoice, &QComboBox::currentIndexChanged, this, [this] { Refill(); });
    connect(SortChoice, &QComboBox::currentIndexChanged, this, [this] { SortChosen(); });
    connect(Descending, &QCheckBox::toggled, this, [this] { SortChosen(); });
    connect(Table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        const QSignalBlocker a(SortChoice), b(Descending);
        SortChoice->setCurrentIndex(column);
        Descending->setChecked(order == Qt::DescendingOrder);
    });
    connect(Table, &QTableView::doubleClicked, this, [this] { OpenCurrent(); });
    connect(OpenButton, &QPushButton::clicked, this, [this] { OpenCurrent(); });
    connect(StopButton, &QPushButton::clicked, this, [this] { StopReading(); });
    connect(TableButton, &QPushButton::clicked, this, [this] { SaveTable(); });
    connect(PdfButton, &QPushButton::clicked, this, [this] { SavePdf(); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(&watcher, &QFutureWatcherBase::resultReadyAt, this, [this](int index) { Arrived(index); });
    connect(&watcher, &QFutureWatcherBase::finished, this, [this] { Finished(); });
}

// The readers of all overviews. It lives as long as the program: a reader stuck on a file server
// that stopped answering must not hold up the closing of the window that started it (nor the end
// of the program), and it holds only copies of what it reads.
static QThreadPool* ReaderPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        // Several readers at once also on two cores: on a file server most of the time is waiting.
        p->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        return p;
    }();
    return pool;
}

TKlassenuebersicht::~TKlassenuebersicht()
{
    // Readers not yet started are dropped; those at work end on their own, unwatched.
    watcher.disconnect(this);
    watcher.cancel();
}

void TKlassenuebersicht::ShowClassFolder(const std::string& folder)
{
    classFolder = folder;
    folders = ChildFolders(folder);
    logs.assign(folders.size(), nullptr);
    arrived = 0;
    stopped = false;
    setWindowTitle(FromAnsi("Klassen\xFC" "bersicht \x96 ") + FolderTitle(folder));
    Refill();
    if (!model->Rows().empty())
        Table->selectRow(0);
    Progress->setRange(0, int(folders.size()));
    Progress->setValue(0);
    UpdateStatus();

    auto read = Reader;
    const std::string classPath = folder;
    watcher.setFuture(QtConcurrent::mapped(ReaderPool(), folders, [read, classPath](const std::string& name) {
        // A failure reading one child (memory, a reader's exception) makes only that child's row
        // "nicht lesbar"; let out, it would cancel the reading of all and come back at the window.
        try {
            return ChildLogPtr(std::make_shared<const ChildLog>(read(classPath, name)));
        } catch (...) {
            return ChildLogPtr(std::make_shared<const ChildLog>(MakeChildLog(classPath, ChildLines{name, false, {}})));
        }
    }));
    QTimer::singleShot(kProgressDelayMs, this, [this] {
        if (Reading()) {
            Progress->show();
            StopButton->show();
        }
    });
}

bool TKlassenuebersicht::Reading() const { return !stopped && arrived < int(folders.size()); }

void TKlassenuebersicht::StopReading()
{
    if (!Reading())
        return;
    stopped = true;
    watcher.cancel();
    Refill();
    UpdateStatus();
}

void TKlassenuebersicht::Arrived(int index)
{
    if (index < 0 || size_t(index) >= logs.size() || logs[size_t(index)])
        return;
    logs[size_t(index)] = watcher.resultAt(index);
    ++arrived;
    Progress->setValue(arrived);
    if (!UpdateModes(*logs[size_t(index)])) {
        // Only this child's row is new.
        byFolder[size_t(index)] = MakeRow(*logs[size_t(index)], ChosenTitle(), ChosenPeriod(), Now());
        ShowRows();
    }
    UpdateStatus();
}

void TKlassenuebersicht::Finished()
{
    Progress->hide();
    StopButton->hide();
    if (arrived < int(folders.size()))
        stopped = true;
    Refill();
    UpdateStatus();
}

void TKlassenuebersicht::UpdateStatus()
{
    const int n = int(folders.size());
    QString text;
    if (n == 0)
        text = FromAnsi("Keine Kinder im Klassenordner (Unterordner mit qd.log).");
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
    const QString chosen = ModeChoice->currentText();
    titles = std::move(now);
    {
        const QSignalBlocker quiet(ModeChoice);
        ModeChoice->clear();
        ModeChoice->addItem(FromAnsi("Alle \xDC" "bungen"));
        for (const std::string& t : titles)
            ModeChoice->addItem(FromAnsi(t));
        ModeChoice->setCurrentIndex(std::max(0, ModeChoice->findText(chosen)));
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
    return i >= 0 && i < int(std::size(Periods)) ? Periods[i] : Period::All;
}

void TKlassenuebersicht::Refill()
{
    const std::string title = ChosenTitle();
    const Period period = ChosenPeriod();
    const QDateTime now = Now();
    byFolder.clear();
    byFolder.reserve(folders.size());
    for (size_t i = 0; i < folders.size(); ++i)
        byFolder.push_back(logs[i] ? MakeRow(*logs[i], title, period, now) : UnreadRow(classFolder, folders[i], stopped));
    ShowRows();
}

void TKlassenuebersicht::ShowRows()
{
    // The focus stays on the same child.
    const ClassRow* current = CurrentRow();
    const std::string keep = current ? current->folder : std::string();
    const int column = Table->currentIndex().isValid() ? Table->currentIndex().column() : 0;
    model->SetRows(byFolder);
    for (size_t i = 0; i < model->Rows().size(); ++i)
        if (!keep.empty() && model->Rows()[i].folder == keep) {
            Table->setCurrentIndex(model->index(int(i), column));
            break;
        }
}

void TKlassenuebersicht::SortChosen()
{
    Table->sortByColumn(SortChoice->currentIndex(), Descending->isChecked() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

const ClassRow* TKlassenuebersicht::CurrentRow() const
{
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
    verlauf->PeriodChoice->setCurrentIndex(PeriodChoice->currentIndex());
    return verlauf;
}

bool TKlassenuebersicht::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TKlassenuebersicht::done(int result)
{
    StopReading();
    QDialog::done(result);
}

bool TKlassenuebersicht::SaveTable()
{
    size_t kind = 0;
    const QString path = AskSavePath(this, "Als Tabelle speichern", FromAnsi("Klassen\xFC" "bersicht"),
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
    return report;
}

bool TKlassenuebersicht::SavePdf()
{
    size_t kind = 0;
    const QString path = AskSavePath(this, "Als PDF speichern", FromAnsi("Klassen\xFC" "bersicht"),
                                     {{"PDF-Dokumente (*.pdf)", "pdf"}}, kind);
    if (path.isEmpty())
        return false;
    return WriteFileWhole(path, ClassReportPdf(Report())) || ReportSaveFailure(this, path);
}

} // namespace qd
