/*
 * Binds a GridView to a DataControl through a BoundGridModel that the delegating constructor
 * creates and passes to GridView. setDataSource moves both the model and the reposition connection
 * to the new source. Removed rows or fewer columns re-clamp the cursor through keepCursorInside.
 */
#include "platform/forms/DBGrid.h"

#include "platform/db/DataControl.h"
#include "platform/forms/BoundGridModel.h"

#include <stdexcept>

namespace korva {

DBGrid::DBGrid(Container *parent, const QString &name, int index) : DBGrid(parent, name, index, new BoundGridModel)
{
}

DBGrid::DBGrid(Container *parent, const QString &name, int index, BoundGridModel *model)
    : GridView(parent, name, index, model), m_model(model)
{
    // After rows are removed the cursor could point past the last row, so it is clamped on each
    // removal.
    connect(m_model, &BoundGridModel::rowsRemoved, this, [this] { keepCursorInside(); });
}

void DBGrid::setDataSource(DataControl *data)
{
    // Drops every connection from the old source to this grid, so the old recordset's
    // repositioning no longer scrolls it.
    if (m_data)
        disconnect(m_data, nullptr, this, nullptr);
    m_data = data;
    m_model->setDataSource(data);
    if (data)
        connect(data, &DataControl::reposition, this, &DBGrid::showCurrentRecord);
}

void DBGrid::setCols(int cols)
{
    // The column count cannot fall below the fixed columns: with one fixed column, setCols(0)
    // throws.
    if (cols < FixedCols())
        throw std::invalid_argument("Invalid property value");
    m_model->setCols(cols);
    keepCursorInside();
}

void DBGrid::setTextMatrix(int row, int col, const QString &text)
{
    checkCell(row, col);
    if (row != 0)
        throw std::out_of_range("a bound grid's rows come from its recordset");
    m_model->setHeaderText(col, text);
}

void DBGrid::showCurrentRecord()
{
    const Recordset *records = m_model->recordset();
    // There is nothing to scroll to while the grid is hidden, unbound or has no current record.
    if (!isVisible() || !records || !records->hasCurrent())
        return;
    // The row comes into view; the columns stay scrolled as they are.
    scrollTo(m_model->index(records->absolutePosition(), qMax(0, columnAt(0))));
}

} // namespace korva
