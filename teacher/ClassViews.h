#pragma once
// The class overview's second and third views: the matrix of children and modes (a table model whose
// cells carry the grade, its colour and a name for screen readers) and the class as a whole (the
// weekly class means and the grade distribution, drawn by the plain painters of ClassMeans.h).

#include "teacher/ClassMatrix.h"
#include "teacher/ClassMeans.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <array>
#include <vector>

namespace qd {

// Columns: the name, one per MatrixTitles, and the reasons for help ("Warum?").
class ClassMatrixModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetRows(std::vector<MatrixRow> rows);   // sorts them by the order set
    void SetOrder(MatrixOrder order);
    MatrixOrder Order() const { return order; }
    const std::vector<MatrixRow>& Rows() const { return rows; }
    int ReasonColumn() const { return 1 + int(MatrixTitles().size()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<MatrixRow> rows;
    MatrixOrder order = MatrixOrder::Help;
};

// Draws a matrix cell in its grade's colour also when it is selected: the selection is a frame around
// it, so that the cell with the keyboard's focus still shows its grade's colour.
class GradeCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The weekly class means beside the grade distribution; what it shows is also its accessible
// description.
class ClassChartView : public QWidget {
    Q_OBJECT
public:
    explicit ClassChartView(QWidget* parent = nullptr);
    void Show(std::vector<ModeWeeks> means, const std::array<int, 6>& grades);
    const std::vector<ModeWeeks>& Means() const { return means; }
    const std::array<int, 6>& Grades() const { return grades; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<ModeWeeks> means;
    std::array<int, 6> grades{};
};

} // namespace qd
