#pragma once

#include "platform/forms/Control.h"

#include <QTableView>

namespace korva {

class GridCells;

// What the grid controls share (FlexGrid, DBGrid): the old flex grid's look
// and cursor over a GridCells model. The first FixedRows rows (0 or 1) and
// FixedCols columns (0 or 1) are fixed: drawn as headings, never scrolled
// and never current. Row/Col is the current cell, RowSel/ColSel the other
// corner of the marked range. Sizes and positions are in twips whatever the
// container's unit; the grid line is one pixel wide and part of each cell;
// the border is 2 pixels. A height or width of 0 hides a row or column.
// Click runs after a click on a cell (the current cell is already the
// clicked one); MouseDown likewise sees the current cell the press made;
// onScroll when it scrolls.
class GridView : public QTableView, public Control
{
    Q_OBJECT
public:
    EventHandler onScroll;

    int Rows() const;
    int Cols() const;
    int FixedRows() const;
    int FixedCols() const;

    QString TextMatrix(int row, int col) const;
    // The current cell's text.
    QString Text() const { return TextMatrix(m_row, m_col); }

    // Setting Row or Col also collapses the marked range to the cell; the
    // cell so placed stays current when the grid gets the focus.
    int Row() const { return m_row; }
    void setRow(int row);
    int Col() const { return m_col; }
    void setCol(int col);
    int RowSel() const { return m_rowSel; }
    void setRowSel(int row);
    int ColSel() const { return m_colSel; }
    void setColSel(int col);

    double ColWidth(int col) const;
    void setColWidth(int col, double twips);
    // The width the columns beside the fixed column have inside the border
    // without a horizontal scroll bar, the room of a vertical one kept.
    double InnerWidth() const;
    // The width column col needs to show its fixed-row text and the texts
    // of the rows in view whole.
    double TextWidth(int col) const;
    // The width a column needs to show `text` whole in a cell.
    double CellTextWidth(const QString &text) const;
    // True: the last column reaches the grid's right border, so no empty
    // strip stays beyond the columns (also when no vertical scroll bar
    // takes the room kept for it).
    void setLastColumnFills(bool fills);
    double RowHeight(int row) const;
    void setRowHeight(int row, double twips);
    double RowHeightMin() const;
    void setRowHeightMin(double twips);
    // Distance of a row's top (column's left) from the inner top-left corner
    // of the grid, as the grid is scrolled now.
    double RowPos(int row) const;
    double ColPos(int col) const;
    int GridLineWidth() const { return 1; }

    int TopRow() const;
    void setTopRow(int row);
    int LeftCol() const;
    // The cell under the pointer at the last mouse event.
    int MouseRow() const { return m_mouseRow; }
    int MouseCol() const { return m_mouseCol; }

protected:
    // The view takes ownership of the model.
    GridView(Container *parent, const QString &name, int index, GridCells *cells);

    void checkCell(int row, int col) const;
    // Brings the current cell and the marked range inside the grid after
    // its rows or columns changed.
    void keepCursorInside();

    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool viewportEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void markRange();
    int fixedHeaderHeight() const;
    int fixedColumnWidth() const;

    GridCells *m_cells;
    int m_row = 0;
    int m_col = 0;
    int m_rowSel = 0;
    int m_colSel = 0;
    int m_mouseRow = 0;
    int m_mouseCol = 0;
    int m_rowHeightMin = 0;
    bool m_settingCell = false;
    bool m_placed = false;   // Row or Col set by the program
};

} // namespace korva
