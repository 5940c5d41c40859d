#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

namespace korva {

// The cells of a FlexGrid, row 0..Rows-1 by column 0..Cols-1. The view sees
// the cells below the fixed rows and right of the fixed columns as its data
// and the fixed row and column as its headers.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridModel(QObject *parent = nullptr);

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    void resize(int rows, int cols);
    int fixedRows() const { return m_fixedRows; }
    int fixedCols() const { return m_fixedCols; }
    void setFixed(int rows, int cols);

    QString text(int row, int col) const;
    void setText(int row, int col, const QString &text);
    void clearTexts();
    // While frozen, changes are not announced to the view; thawing
    // announces them all at once.
    void setFrozen(bool frozen);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool inRange(int row, int col) const { return row >= 0 && row < m_rows && col >= 0 && col < m_cols; }
    void announce(int row, int col);
    void announceAll();

    QList<QList<QString>> m_cells;   // by row, then column
    int m_rows = 0;
    int m_cols = 0;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    bool m_frozen = false;
};

} // namespace korva
