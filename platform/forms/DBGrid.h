#pragma once

#include "platform/forms/GridView.h"

namespace korva {

class BoundGridModel;
class DataControl;

// A grid bound to a data control: one row per record of its recordset
// (row r shows the record at position r - 1, column c field c - 1), read
// when drawn, never copied; a fixed header row whose texts the window sets
// with setTextMatrix(0, c); a fixed column 0 without texts. The look,
// cursor and sizes are GridView's. The grid follows its data control: a
// refresh brings the new rows, and when the recordset's current record
// changes the grid scrolls to show it (its marked cell stays).
// A new grid has 2 columns.
class DBGrid : public GridView
{
    Q_OBJECT
public:
    DBGrid(Container *parent, const QString &name, int index = -1);

    void setDataSource(DataControl *data);
    void setCols(int cols);
    // Only the header row (row 0) takes texts; throws std::out_of_range for
    // another row or a column outside the grid.
    void setTextMatrix(int row, int col, const QString &text);

private:
    DBGrid(Container *parent, const QString &name, int index, BoundGridModel *model);
    void showCurrentRecord();

    BoundGridModel *m_model;
    DataControl *m_data = nullptr;
};

} // namespace korva
