/*
 * Presents a recordset as grid cells while storing only the header texts and a record count. Each
 * cell text is fetched with Recordset::textAt when asked for. The row and column notifications
 * cover only the data part, so model row r is grid row r + 1 and model column c is grid column c +
 * 1.
 */
#include "platform/forms/BoundGridModel.h"

#include "platform/db/DataControl.h"

namespace korva {

// Starts with two columns: the fixed column 0 and one data column.
BoundGridModel::BoundGridModel(QObject *parent) : GridCells(parent), m_header(2) {}

void BoundGridModel::setDataSource(DataControl *data)
{
    // Cut the old source loose, or its signals would still drop and take rows here.
    if (m_data)
        disconnect(m_data, nullptr, this, nullptr);
    // Rows are removed while the old count is still known to the views.
    dropRows();
    m_data = data;
    if (!data)
        return;
    connect(data, &DataControl::recordsetAboutToChange, this, &BoundGridModel::dropRows);
    connect(data, &DataControl::recordsetChanged, this, &BoundGridModel::takeRows);
    takeRows();
}

Recordset *BoundGridModel::recordset() const
{
    return m_data ? m_data->recordset() : nullptr;
}

QString BoundGridModel::text(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        return {};
    if (row == 0)
        return m_header[col];
    if (col == 0)
        return {};
    const Recordset *records = recordset();
    // For example, text(3, 2) reads field 1 of record 2.
    return records ? records->textAt(row - 1, col - 1) : QString();
}

void BoundGridModel::setCols(int cols)
{
    // At least the fixed column remains; there are cols - 1 data columns.
    cols = qMax(1, cols);
    const int oldData = columnCount();
    const int newData = cols - 1;
    if (newData < oldData) {
        beginRemoveColumns({}, newData, oldData - 1);
        m_header.resize(cols);
        endRemoveColumns();
    } else if (newData > oldData) {
        beginInsertColumns({}, oldData, newData - 1);
        m_header.resize(cols);
        endInsertColumns();
    }
}

void BoundGridModel::setHeaderText(int col, const QString &text)
{
    if (col < 0 || col >= cols())
        return;
    m_header[col] = text;
    // Column 0 has no model column, so no signal is sent for it.
    if (col > 0)
        emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
}

void BoundGridModel::dropRows()
{
    // An empty range would give beginRemoveRows a last row of -1.
    if (m_records == 0)
        return;
    beginRemoveRows({}, 0, m_records - 1);
    m_records = 0;
    endRemoveRows();
}

void BoundGridModel::takeRows()
{
    const Recordset *records = recordset();
    const int count = records ? records->recordCount() : 0;
    // The count starts from 0, so this relies on dropRows having run first, as in setDataSource
    // and after recordsetAboutToChange.
    if (count <= 0)
        return;
    beginInsertRows({}, 0, count - 1);
    m_records = count;
    endInsertRows();
}

} // namespace korva
