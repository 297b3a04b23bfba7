#include "teacher/ClassViews.h"

#include "log/Ansi.h"

#include <QCollator>
#include <QPainter>

namespace qd {
namespace {

QCollator GermanNames()
{
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

} // namespace

void ClassMatrixModel::SetRows(std::vector<MatrixRow> newRows)
{
    beginResetModel();
    rows = std::move(newRows);
    SortMatrix(rows, order, GermanNames());
    endResetModel();
}

void ClassMatrixModel::SetOrder(MatrixOrder newOrder)
{
    order = newOrder;
    SetRows(std::move(rows));
}

int ClassMatrixModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows.size()); }

int ClassMatrixModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ReasonColumn() + 1; }

QVariant ClassMatrixModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= rows.size())
        return {};
    const MatrixRow& r = rows[size_t(index.row())];
    const int column = index.column();
    if (column == 0) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return FromAnsi(r.name);
        return {};
    }
    if (column == ReasonColumn()) {
        const QString reasons = FromAnsi(WhyText(r));
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return reasons;
        if (role == Qt::AccessibleTextRole)
            return FromAnsi(r.name) + ", Warum: " + (reasons.isEmpty() ? QString("kein Grund zur Sorge") : reasons);
        if (role == Qt::ForegroundRole && r.need)
            return QColor(170, 0, 0);
        return {};
    }
    const size_t c = size_t(column - 1);
    const MatrixCell& cell = r.cells[c];
    const bool shown = r.read && r.readable && cell.series > 0;
    switch (role) {
    case Qt::DisplayRole: return shown ? FromAnsi(cell.grade) : QString();
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole: return FromAnsi(CellName(r, c));
    case Qt::BackgroundRole: return shown ? QVariant(GradeColour(cell.grade)) : QVariant();
    case Qt::ForegroundRole: return shown ? QVariant(GradeInk(cell.grade)) : QVariant();
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    default: return {};
    }
}

QVariant ClassMatrixModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section > ReasonColumn())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole)
        return {};
    if (section == 0)
        return "Name";
    if (section == ReasonColumn())
        return "Warum?";
    return FromAnsi(MatrixTitles()[size_t(section - 1)]);
}

void GradeCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant fill = index.data(Qt::BackgroundRole);
    if (!fill.isValid() || !(option.state & QStyle::State_Selected)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem plain = option;
    plain.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, plain, index);
    painter->save();
    painter->setPen(QPen(option.palette.color(QPalette::Highlight), 3));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5));
    painter->restore();
}

ClassChartView::ClassChartView(QWidget* parent) : QWidget(parent)
{
    setObjectName("ClassChart");
    setAccessibleName("Klasse als Ganzes");
    setFocusPolicy(Qt::StrongFocus);   // so that a screen reader's user reaches its description
    setMinimumHeight(260);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    Show({}, {});
}

void ClassChartView::Show(std::vector<ModeWeeks> newMeans, const std::array<int, 6>& newGrades)
{
    means = std::move(newMeans);
    grades = newGrades;
    setAccessibleDescription(FromAnsi(DescribeClassMeans(means) + " " + DescribeGrades(grades)));
    update();
}

void ClassChartView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
    // The charts' letters grow with their height; a wide window gives the weekly means the room.
    const double height = std::min(area.height(), 420.0);
    const double barsWidth = std::min(area.width() * 0.34, height * 1.1);
    PaintClassMeans(p, QRectF(area.left(), area.top(), area.width() - barsWidth - 12, height), means);
    PaintGradeBars(p, QRectF(area.right() - barsWidth, area.top(), barsWidth, height), grades);
}

} // namespace qd
