#pragma once

#include "platform/forms/Control.h"

#include <QTableView>

namespace korva {

class GridModel;

// A grid with the old flex grid's model: Rows x Cols cells of text, the
// first FixedRows rows (0 or 1) and FixedCols columns (0 or 1) fixed: drawn
// as headings, never scrolled and never current. Row/Col is the current
// cell, RowSel/ColSel the other corner of the marked range. Sizes and
// positions are in twips whatever the container's unit; the grid line is
// one pixel wide and part of each cell; the border is 2 pixels.
// A height or width of 0 hides a row or column. Click runs after a click on
// a cell (the current cell is already the clicked one); MouseDown likewise
// sees the current cell the press made; onScroll when it scrolls.
// A new grid has 2 x 2 cells, one fixed row and one fixed column; set
// FixedRows/FixedCols before any size, as changing them resets the sizes.
class FlexGrid : public QTableView, public Control
{
    Q_OBJECT
public:
    FlexGrid(Container *parent, const QString &name, int index = -1);

    EventHandler onScroll;

    int Rows() const;
    void setRows(int rows);
    int Cols() const;
    void setCols(int cols);
    int FixedRows() const;
    void setFixedRows(int rows);
    int FixedCols() const;
    void setFixedCols(int cols);

    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);
    // The current cell's text.
    QString Text() const { return TextMatrix(m_row, m_col); }
    void setText(const QString &text) { setTextMatrix(m_row, m_col, text); }
    // Adds a row at the end (or before row index) with tab-separated texts.
    void AddItem(const QString &tabSeparated, int index = -1);
    void Clear();

    // Setting Row or Col also collapses the marked range to the cell.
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

    // While false, changes of texts are not drawn; true draws them at once.
    bool Redraw() const { return m_redraw; }
    void setRedraw(bool redraw);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool viewportEvent(QEvent *event) override;

private:
    void markRange();
    int fixedHeaderHeight() const;
    int fixedColumnWidth() const;
    void checkCell(int row, int col) const;

    GridModel *m_model;
    int m_row = 0;
    int m_col = 0;
    int m_rowSel = 0;
    int m_colSel = 0;
    int m_mouseRow = 0;
    int m_mouseCol = 0;
    int m_rowHeightMin = 0;
    bool m_redraw = true;
    bool m_settingCell = false;
};

} // namespace korva
