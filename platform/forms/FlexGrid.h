#pragma once

#include "platform/forms/GridView.h"

namespace korva {

class GridModel;

// A grid with the old flex grid's model: Rows x Cols cells of text kept by
// the grid, the look and cursor of GridView.
// A new grid has 2 x 2 cells, one fixed row and one fixed column; set
// FixedRows/FixedCols before any size, as changing them resets the sizes.
class FlexGrid : public GridView
{
    Q_OBJECT
public:
    FlexGrid(Container *parent, const QString &name, int index = -1);

    void setRows(int rows);
    void setCols(int cols);
    void setFixedRows(int rows);
    void setFixedCols(int cols);

    void setTextMatrix(int row, int col, const QString &text);
    void setText(const QString &text) { setTextMatrix(Row(), Col(), text); }
    // Adds a row at the end (or before row index) with tab-separated texts.
    void AddItem(const QString &tabSeparated, int index = -1);
    void Clear();

    // While false, changes of texts are not drawn; true draws them at once.
    bool Redraw() const { return m_redraw; }
    void setRedraw(bool redraw);

private:
    FlexGrid(Container *parent, const QString &name, int index, GridModel *model);

    GridModel *m_model;
    bool m_redraw = true;
};

} // namespace korva
