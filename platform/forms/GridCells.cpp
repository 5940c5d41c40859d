/*
 * Maps grid cells onto Qt's table model by shifting indexes past the fixed rows and columns: model
 * cell (r, c) is grid cell (r + fixedRows, c + fixedCols). With 2 fixed rows, for example, model
 * row 0 is grid row 2.
 */
#include "platform/forms/GridCells.h"

namespace korva {

int GridCells::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent has no children, and the count is clamped to zero when
    // there are more fixed rows than rows.
    return parent.isValid() ? 0 : qMax(0, rows() - fixedRows());
}

int GridCells::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : qMax(0, cols() - fixedCols());
}

QVariant GridCells::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole)
        return text(index.row() + fixedRows(), index.column() + fixedCols());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant GridCells::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return fixedRows() > 0 ? text(0, section + fixedCols()) : QString();
    return fixedCols() > 0 ? text(section + fixedRows(), 0) : QString();
}

} // namespace korva
