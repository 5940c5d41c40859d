/*
 * Keeps a text grid in a GridModel on top of GridView's look and cursor. Size changes resize the
 * model and then clamp the cursor with keepCursorInside. Fixed counts go to the model together
 * with the visibility of the matching Qt header. Text writes go straight to the model cells.
 */
#include "platform/forms/FlexGrid.h"

#include "platform/forms/GridModel.h"

#include <QHeaderView>
#include <stdexcept>

namespace korva {

FlexGrid::FlexGrid(Container *parent, const QString &name, int index)
    : FlexGrid(parent, name, index, new GridModel)
{
}

FlexGrid::FlexGrid(Container *parent, const QString &name, int index, GridModel *model)
    : GridView(parent, name, index, model), m_model(model)
{
    // Fixed counts are set before the sizes, because setRows and setCols refuse sizes below the
    // fixed counts.
    setFixedRows(1);
    setFixedCols(1);
    setRows(2);
    setCols(2);
}

void FlexGrid::setRows(int rows)
{
    if (rows < FixedRows())
        throw std::invalid_argument("Invalid property value");
    // Only the row count changes: setting 5 rows on a 2 x 3 grid gives 5 x 3.
    m_model->resize(rows, Cols());
    keepCursorInside();
}

void FlexGrid::setCols(int cols)
{
    if (cols < FixedCols())
        throw std::invalid_argument("Invalid property value");
    m_model->resize(Rows(), cols);
    keepCursorInside();
}

void FlexGrid::setFixedRows(int rows)
{
    // The fixed row is shown as the Qt horizontal header, which is visible only when the count is
    // 1.
    if (rows < 0 || rows > 1)
        throw std::invalid_argument("a grid has 0 or 1 fixed rows");
    m_model->setFixed(rows, FixedCols());
    horizontalHeader()->setVisible(rows == 1);
}

void FlexGrid::setFixedCols(int cols)
{
    if (cols < 0 || cols > 1)
        throw std::invalid_argument("a grid has 0 or 1 fixed columns");
    m_model->setFixed(FixedRows(), cols);
    verticalHeader()->setVisible(cols == 1);
}

void FlexGrid::setTextMatrix(int row, int col, const QString &text)
{
    checkCell(row, col);
    m_model->setText(row, col, text);
}

void FlexGrid::AddItem(const QString &tabSeparated, int index)
{
    // An index out of range appends: with 4 rows, -1 or 9 puts the new row at 4.
    const int at = index < 0 || index > Rows() ? Rows() : index;
    setRows(Rows() + 1);
    // Rows from the end down to at + 1 take the texts of the row above. With 4 rows before and at
    // = 1, rows 4, 3 and 2 copy rows 3, 2 and 1, and row 1 then gets the new texts.
    for (int r = Rows() - 1; r > at; --r)
        for (int c = 0; c < Cols(); ++c)
            m_model->setText(r, c, m_model->text(r - 1, c));
    const QStringList texts = tabSeparated.split(QLatin1Char('\t'));
    for (int c = 0; c < Cols(); ++c)
        m_model->setText(at, c, texts.value(c));
}

void FlexGrid::Clear()
{
    m_model->clearTexts();
}

void FlexGrid::setRedraw(bool redraw)
{
    m_redraw = redraw;
    // Both the model and the widget's painting are frozen; enabling updates again repaints the
    // pending changes.
    m_model->setFrozen(!redraw);
    setUpdatesEnabled(redraw);
}

} // namespace korva
