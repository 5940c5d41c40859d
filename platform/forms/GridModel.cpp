/*
 * Stores every cell text in a list of rows, each holding m_cols strings, with m_rows rows. resize
 * announces exactly which data columns and rows go or come, setText announces only the changed
 * cell, and while frozen no change is announced until thawing announces everything.
 */
#include "platform/forms/GridModel.h"

namespace korva {

GridModel::GridModel(QObject *parent) : GridCells(parent) {}

void GridModel::resize(int rows, int cols)
{
    // Negative sizes count as zero.
    rows = qMax(0, rows);
    cols = qMax(0, cols);
    // Columns and rows are announced as insertions and removals (never as
    // a reset), so the view keeps the sizes of the sections that stay.
    const auto applyCols = [&] {
        m_cols = cols;
        // Each row is cut or padded to the new column count; new cells are empty and cut cells
        // lose their text.
        for (QList<QString> &row : m_cells)
            row.resize(cols);
    };
    // Data columns are compared, not grid columns: with 1 fixed column, going from 5 to 3 columns
    // takes data columns 4 to 2 and removes data columns 2 and 3.
    const int oldDataCols = columnCount();
    const int newDataCols = qMax(0, cols - m_fixedCols);
    if (newDataCols < oldDataCols) {
        beginRemoveColumns({}, newDataCols, oldDataCols - 1);
        applyCols();
        endRemoveColumns();
    } else if (newDataCols > oldDataCols) {
        beginInsertColumns({}, oldDataCols, newDataCols - 1);
        applyCols();
        endInsertColumns();
    } else {
        applyCols();
    }
    const auto applyRows = [&] {
        m_rows = rows;
        // New rows get m_cols empty cells; the columns were applied first, so this is already the
        // new count.
        m_cells.resize(rows, QList<QString>(m_cols));
    };
    const int oldDataRows = rowCount();
    const int newDataRows = qMax(0, rows - m_fixedRows);
    if (newDataRows < oldDataRows) {
        beginRemoveRows({}, newDataRows, oldDataRows - 1);
        applyRows();
        endRemoveRows();
    } else if (newDataRows > oldDataRows) {
        beginInsertRows({}, oldDataRows, newDataRows - 1);
        applyRows();
        endInsertRows();
    } else {
        applyRows();
    }
    // Every remaining cell and header is announced again, since the texts at each position may
    // have shifted.
    announceAll();
}

void GridModel::setFixed(int rows, int cols)
{
    // A reset, because moving the fixed part shifts every model index; the counts are not clamped
    // here, but rowCount and columnCount clamp at zero.
    beginResetModel();
    m_fixedRows = rows;
    m_fixedCols = cols;
    endResetModel();
}

QString GridModel::text(int row, int col) const
{
    if (!inRange(row, col))
        return {};
    return m_cells[row][col];
}

void GridModel::setText(int row, int col, const QString &text)
{
    // Writes outside the grid are ignored silently.
    if (!inRange(row, col))
        return;
    m_cells[row][col] = text;
    announce(row, col);
}

void GridModel::clearTexts()
{
    for (QList<QString> &row : m_cells)
        for (QString &cell : row)
            cell.clear();
    announceAll();
}

void GridModel::setFrozen(bool frozen)
{
    m_frozen = frozen;
    // Freezing also calls announceAll, which returns at once; thawing announces everything that
    // was held back.
    announceAll();
}

void GridModel::announceAll()
{
    if (m_frozen)
        return;
    // dataChanged needs at least one data cell, while both header signals are always sent, with a
    // range of 0 to 0 even when empty.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, 0, qMax(0, rowCount() - 1));
}

void GridModel::announce(int row, int col)
{
    if (m_frozen)
        return;
    // A cell in the fixed row is a column header and one in the fixed column is a row header; a
    // corner cell in both fixed parts is not shown, so it is not announced.
    if (row < m_fixedRows && col >= m_fixedCols)
        emit headerDataChanged(Qt::Horizontal, col - m_fixedCols, col - m_fixedCols);
    else if (col < m_fixedCols && row >= m_fixedRows)
        emit headerDataChanged(Qt::Vertical, row - m_fixedRows, row - m_fixedRows);
    else if (row >= m_fixedRows && col >= m_fixedCols)
        emit dataChanged(index(row - m_fixedRows, col - m_fixedCols), index(row - m_fixedRows, col - m_fixedCols));
}

} // namespace korva
