/*
 * Shows a GridCells model in a table view and offers the grid's interface in grid coordinates
 * (fixed rows and columns counted) and twips. The fixed row and column are drawn by Qt's headers,
 * so the sizes of the fixed parts are header heights and widths, and data sections are offset by
 * FixedRows and FixedCols. The current cell (m_row, m_col) and the far end of the selection
 * (m_rowSel, m_colSel) are kept in the view and pushed into the selection model by markRange;
 * m_settingCell stops currentChanged from overwriting them meanwhile. viewportEvent records which
 * grid cell the mouse is over.
 */
#include "platform/forms/GridView.h"

#include "platform/Twips.h"
#include "platform/forms/EventGuard.h"
#include "platform/forms/GridCells.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <stdexcept>

namespace korva {

namespace {

constexpr int DefaultColumnWidth = 64;   // 960 twips

} // namespace

GridView::GridView(Container *parent, const QString &name, int index, GridCells *cells)
    : QTableView(parent->childHost()), Control(this, parent, name, index, MouseMode::Observe, viewport()),
      m_cells(cells)
{
    // The view takes ownership of the model.
    m_cells->setParent(this);
    setModel(m_cells);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setEditTriggers(NoEditTriggers);
    // The user cannot select; the selection comes only from markRange.
    setSelectionMode(NoSelection);
    // Scrolling by items makes the scroll bar values count rows and columns, which TopRow and
    // LeftCol rely on.
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerItem);
    setWordWrap(false);
    for (QHeaderView *header : {horizontalHeader(), verticalHeader()}) {
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
        // A minimum of zero lets a section shrink to 0 pixels to hide a row or column.
        header->setMinimumSectionSize(0);
        // Users cannot drag sections; sizes change only through setColWidth, setRowHeight and
        // setRowHeightMin.
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    horizontalHeader()->setDefaultSectionSize(DefaultColumnWidth);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 3);

    connect(this, &QTableView::clicked, this, [this] { fireClick(); });
    connect(this, &QTableView::doubleClicked, this, [this] { fireDblClick(); });
    // Both scroll bars run the same guarded onScroll handler.
    const auto scrolled = [this] { runGuarded(this, "Scroll", onScroll); };
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
}

int GridView::Rows() const { return m_cells->rows(); }
int GridView::Cols() const { return m_cells->cols(); }
int GridView::FixedRows() const { return m_cells->fixedRows(); }
int GridView::FixedCols() const { return m_cells->fixedCols(); }

void GridView::checkCell(int row, int col) const
{
    // Any cell outside the grid, fixed cells included, throws.
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols())
        throw std::out_of_range("Subscript out of range");
}

QString GridView::TextMatrix(int row, int col) const
{
    checkCell(row, col);
    return m_cells->text(row, col);
}

void GridView::keepCursorInside()
{
    const int lastRow = qMax(0, Rows() - 1);
    const int lastCol = qMax(0, Cols() - 1);
    // Pulls the cursor and selection end back inside after the grid shrinks; with no rows or
    // columns they go to 0.
    m_row = qMin(m_row, lastRow);
    m_rowSel = qMin(m_rowSel, lastRow);
    m_col = qMin(m_col, lastCol);
    m_colSel = qMin(m_colSel, lastCol);
}

void GridView::setRow(int row)
{
    // The row is checked against the current column; setting it collapses the selection to the new
    // cell and marks the cell as placed by the program.
    checkCell(row, m_col);
    m_placed = true;
    m_row = m_rowSel = row;
    markRange();
}

void GridView::setCol(int col)
{
    checkCell(m_row, col);
    m_placed = true;
    m_col = m_colSel = col;
    markRange();
}

void GridView::setRowSel(int row)
{
    checkCell(row, m_col);
    m_rowSel = row;
    markRange();
}

void GridView::setColSel(int col)
{
    checkCell(m_row, col);
    m_colSel = col;
    markRange();
}

void GridView::markRange()
{
    const int fr = FixedRows();
    const int fc = FixedCols();
    m_settingCell = true;
    // A cell in a fixed row or column has no model index here, so the view is left without a
    // current data cell.
    const QModelIndex current = m_cells->index(m_row - fr, m_col - fc);
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    // The selection is clamped to the data part: with 1 fixed row, Row 0 and RowSel 3 give top
    // max(0, 1) - 1 = 0 and bottom 2.
    const int top = qMax(qMin(m_row, m_rowSel), fr) - fr;
    const int bottom = qMax(m_row, m_rowSel) - fr;
    const int left = qMax(qMin(m_col, m_colSel), fc) - fc;
    const int right = qMax(m_col, m_colSel) - fc;
    selectionModel()->clearSelection();
    // The range is empty when it lies wholly inside the fixed part.
    if (bottom >= top && right >= left && bottom >= 0 && right >= 0)
        selectionModel()->select(QItemSelection(m_cells->index(top, left), m_cells->index(bottom, right)),
                                 QItemSelectionModel::Select);
    m_settingCell = false;
}

void GridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Changes made by markRange or focus handling are skipped; only moves by the user update the
    // grid cursor and collapse the selection.
    if (m_settingCell || !current.isValid())
        return;
    m_row = m_rowSel = current.row() + FixedRows();
    m_col = m_colSel = current.column() + FixedCols();
    markRange();
}

void GridView::focusInEvent(QFocusEvent *event)
{
    // The view makes its first cell current when it gets the focus without
    // a current cell of its own. A current cell the program placed (it may
    // lie in a fixed row or column) stays.
    if (!m_placed) {
        QTableView::focusInEvent(event);
        return;
    }
    m_settingCell = true;
    QTableView::focusInEvent(event);
    m_settingCell = false;
    // Puts back the placed cell and selection in case the base focus handling changed them.
    markRange();
}

bool GridView::viewportEvent(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease
        || type == QEvent::MouseButtonDblClick) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        const int r = rowAt(at.y());
        const int c = columnAt(at.x());
        // -1 outside any cell, otherwise grid coordinates including the fixed part.
        m_mouseRow = r < 0 ? -1 : r + FixedRows();
        m_mouseCol = c < 0 ? -1 : c + FixedCols();
    }
    return QTableView::viewportEvent(event);
}

int GridView::fixedHeaderHeight() const
{
    // The fixed part has a height only with exactly one fixed row shown as a visible header;
    // otherwise it is 0.
    return FixedRows() == 1 && !horizontalHeader()->isHidden() ? horizontalHeader()->height() : 0;
}

int GridView::fixedColumnWidth() const
{
    return FixedCols() == 1 && !verticalHeader()->isHidden() ? verticalHeader()->width() : 0;
}

double GridView::ColWidth(int col) const
{
    if (col < 0 || col >= Cols())
        throw std::out_of_range("Subscript out of range");
    if (col < FixedCols())
        return pixelsToTwips(fixedColumnWidth());
    return pixelsToTwips(horizontalHeader()->sectionSize(col - FixedCols()));
}

void GridView::setColWidth(int col, double twips)
{
    if (col < 0 || col >= Cols())
        throw std::out_of_range("Subscript out of range");
    // Negative widths become 0; for the fixed column the header width is set, and 0 hides the
    // header.
    const int px = qMax(0, twipsToPixels(twips));
    if (col < FixedCols()) {
        verticalHeader()->setFixedWidth(px);
        verticalHeader()->setVisible(px > 0);
    } else {
        horizontalHeader()->resizeSection(col - FixedCols(), px);
    }
}

double GridView::InnerWidth() const
{
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    // A vertical scroll bar's width is always taken off, whether or not the bar is shown.
    return pixelsToTwips(qMax(0, width() - 2 * frameWidth() - fixedColumnWidth() - scrollBar));
}

double GridView::TextWidth(int col) const
{
    if (col < 0 || col >= Cols())
        throw std::out_of_range("Subscript out of range");
    if (col < FixedCols())
        return pixelsToTwips(verticalHeader()->sizeHint().width());
    const int section = col - FixedCols();
    // The wider of the header text and the widest cell in the column.
    return pixelsToTwips(qMax(horizontalHeader()->sectionSizeHint(section), sizeHintForColumn(section)));
}

double GridView::CellTextWidth(const QString &text) const
{
    // As the item delegate measures a cell, and the grid line.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.text = text;
    option.features |= QStyleOptionViewItem::HasDisplay;
    const QSize size = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
    // One grid line is added to the measured cell width.
    return pixelsToTwips(size.width() + GridLineWidth());
}

void GridView::setLastColumnFills(bool fills)
{
    horizontalHeader()->setStretchLastSection(fills);
}

double GridView::RowHeight(int row) const
{
    if (row < 0 || row >= Rows())
        throw std::out_of_range("Subscript out of range");
    if (row < FixedRows())
        return pixelsToTwips(fixedHeaderHeight());
    return pixelsToTwips(verticalHeader()->sectionSize(row - FixedRows()));
}

void GridView::setRowHeight(int row, double twips)
{
    if (row < 0 || row >= Rows())
        throw std::out_of_range("Subscript out of range");
    int px = qMax(0, twipsToPixels(twips));
    // Nonzero heights are raised to the minimum; 0 hides the row.
    if (px > 0)
        px = qMax(px, m_rowHeightMin);
    if (row < FixedRows()) {
        horizontalHeader()->setFixedHeight(px);
        horizontalHeader()->setVisible(px > 0);
    } else {
        verticalHeader()->resizeSection(row - FixedRows(), px);
    }
}

double GridView::RowHeightMin() const
{
    return pixelsToTwips(m_rowHeightMin);
}

void GridView::setRowHeightMin(double twips)
{
    m_rowHeightMin = qMax(0, twipsToPixels(twips));
    QHeaderView *rowsHeader = verticalHeader();
    QList<int> sizes;
    for (int r = 0; r < rowsHeader->count(); ++r)
        sizes << rowsHeader->sectionSize(r);
    // New rows start at least this high; rows that are there grow to it,
    // hidden rows (height 0) stay hidden.
    if (rowsHeader->defaultSectionSize() < m_rowHeightMin)
        rowsHeader->setDefaultSectionSize(m_rowHeightMin);
    for (int r = 0; r < sizes.size(); ++r)
        rowsHeader->resizeSection(r, sizes[r] > 0 ? qMax(sizes[r], m_rowHeightMin) : 0);
    // A single visible fixed row grows to the minimum as well.
    if (FixedRows() == 1 && horizontalHeader()->height() < m_rowHeightMin)
        horizontalHeader()->setFixedHeight(m_rowHeightMin);
}

double GridView::RowPos(int row) const
{
    if (row < 0 || row >= Rows())
        throw std::out_of_range("Subscript out of range");
    if (row < FixedRows())
        return 0;
    // The position is relative to the current scroll, so a row scrolled above the view gives a
    // negative value.
    return pixelsToTwips(fixedHeaderHeight() + rowViewportPosition(row - FixedRows()));
}

double GridView::ColPos(int col) const
{
    if (col < 0 || col >= Cols())
        throw std::out_of_range("Subscript out of range");
    if (col < FixedCols())
        return 0;
    return pixelsToTwips(fixedColumnWidth() + columnViewportPosition(col - FixedCols()));
}

int GridView::TopRow() const
{
    // With per-item scrolling the value is the first visible data row, shifted into grid rows.
    return verticalScrollBar()->value() + FixedRows();
}

void GridView::setTopRow(int row)
{
    // Rows inside the fixed part scroll to the top.
    verticalScrollBar()->setValue(qMax(0, row - FixedRows()));
}

int GridView::LeftCol() const
{
    return horizontalScrollBar()->value() + FixedCols();
}

} // namespace korva
