#pragma once

#include <QAbstractTableModel>
#include <QString>

namespace korva {

// The cells of a grid control, row 0..rows()-1 by column 0..cols()-1, the
// first fixedRows() rows and fixedCols() columns fixed. The view sees the
// cells below the fixed rows and right of the fixed columns as its data and
// the fixed row and column as its headers. Where the texts come from is the
// subclass's: kept cells (GridModel) or a recordset (BoundGridModel).
class GridCells : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    virtual int rows() const = 0;
    virtual int cols() const = 0;
    virtual int fixedRows() const = 0;
    virtual int fixedCols() const = 0;
    // The text of a cell; empty outside the grid.
    virtual QString text(int row, int col) const = 0;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

} // namespace korva
