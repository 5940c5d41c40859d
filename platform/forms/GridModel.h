#pragma once

#include "platform/forms/GridCells.h"

#include <QList>
#include <QString>

namespace korva {

// The cells of a FlexGrid, kept for every row and column.
class GridModel : public GridCells
{
    Q_OBJECT
public:
    explicit GridModel(QObject *parent = nullptr);

    int rows() const override { return m_rows; }
    int cols() const override { return m_cols; }
    void resize(int rows, int cols);
    int fixedRows() const override { return m_fixedRows; }
    int fixedCols() const override { return m_fixedCols; }
    void setFixed(int rows, int cols);

    QString text(int row, int col) const override;
    void setText(int row, int col, const QString &text);
    void clearTexts();
    // While frozen, changes are not announced to the view; thawing
    // announces them all at once.
    void setFrozen(bool frozen);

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
