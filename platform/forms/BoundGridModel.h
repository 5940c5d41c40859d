#pragma once

#include "platform/forms/GridCells.h"

#include <QList>
#include <QPointer>

namespace korva {

class DataControl;
class Recordset;

// The cells of a DBGrid: a fixed header row whose texts the window sets, a
// fixed column 0 without texts, and below them one row per record of the
// data control's recordset, column c showing field c - 1. Data cells are
// read from the recordset when the view asks for them (Recordset::textAt),
// never copied. Follows the data control: the rows go when its recordset is
// about to be replaced and the new recordset's rows come after a refresh.
class BoundGridModel : public GridCells
{
    Q_OBJECT
public:
    explicit BoundGridModel(QObject *parent = nullptr);

    void setDataSource(DataControl *data);
    Recordset *recordset() const;

    int rows() const override { return 1 + m_records; }
    int cols() const override { return int(m_header.size()); }
    int fixedRows() const override { return 1; }
    int fixedCols() const override { return 1; }
    QString text(int row, int col) const override;

    void setCols(int cols);
    void setHeaderText(int col, const QString &text);

private:
    void dropRows();
    void takeRows();

    QPointer<DataControl> m_data;
    QList<QString> m_header;   // by column
    int m_records = 0;
};

} // namespace korva
