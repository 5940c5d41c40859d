#include "platform/forms/FlexGrid.h"

#include "platform/Twips.h"
#include "platform/forms/EventGuard.h"
#include "platform/forms/GridModel.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <stdexcept>

namespace korva {

namespace {

constexpr int DefaultColumnWidth = 64;   // 960 twips

} // namespace

FlexGrid::FlexGrid(Container *parent, const QString &name, int index)
    : QTableView(parent->childHost()), Control(this, parent, name, index, MouseMode::Observe, viewport()),
      m_model(new GridModel(this))
{
    setModel(m_model);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(NoSelection);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerItem);
    setWordWrap(false);
    for (QHeaderView *header : {horizontalHeader(), verticalHeader()}) {
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
        header->setMinimumSectionSize(0);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    horizontalHeader()->setDefaultSectionSize(DefaultColumnWidth);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 3);
    setFixedRows(1);
    setFixedCols(1);
    setRows(2);
    setCols(2);

    connect(this, &QTableView::clicked, this, [this] { fireClick(); });
    connect(this, &QTableView::doubleClicked, this, [this] { fireDblClick(); });
    const auto scrolled = [this] { runGuarded(this, "Scroll", onScroll); };
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
}

int FlexGrid::Rows() const { return m_model->rows(); }
int FlexGrid::Cols() const { return m_model->cols(); }
int FlexGrid::FixedRows() const { return m_model->fixedRows(); }
int FlexGrid::FixedCols() const { return m_model->fixedCols(); }

void FlexGrid::setRows(int rows)
{
    if (rows < FixedRows())
        throw std::invalid_argument("Invalid property value");
    m_model->resize(rows, Cols());
    m_row = qMin(m_row, qMax(0, rows - 1));
    m_rowSel = qMin(m_rowSel, qMax(0, rows - 1));
}

void FlexGrid::setCols(int cols)
{
    if (cols < FixedCols())
        throw std::invalid_argument("Invalid property value");
    m_model->resize(Rows(), cols);
    m_col = qMin(m_col, qMax(0, cols - 1));
    m_colSel = qMin(m_colSel, qMax(0, cols - 1));
}

void FlexGrid::setFixedRows(int rows)
{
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

void FlexGrid::checkCell(int row, int col) const
{
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols())
        throw std::out_of_range("Subscript out of range");
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    checkCell(row, col);
    return m_model->text(row, col);
}

void FlexGrid::setTextMatrix(int row, int col, const QString &text)
{
    checkCell(row, col);
    m_model->setText(row, col, text);
}

void FlexGrid::AddItem(const QString &tabSeparated, int index)
{
    const int at = index < 0 || index > Rows() ? Rows() : index;
    setRows(Rows() + 1);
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

void FlexGrid::setRow(int row)
{
    checkCell(row, m_col);
    m_row = m_rowSel = row;
    markRange();
}

void FlexGrid::setCol(int col)
{
    checkCell(m_row, col);
    m_col = m_colSel = col;
    markRange();
}

void FlexGrid::setRowSel(int row)
{
    checkCell(row, m_col);
    m_rowSel = row;
    markRange();
}

void FlexGrid::setColSel(int col)
{
    checkCell(m_row, col);
    m_colSel = col;
    markRange();
}

void FlexGrid::markRange()
{
    const int fr = FixedRows();
    const int fc = FixedCols();
    m_settingCell = true;
    const QModelIndex current = m_model->index(m_row - fr, m_col - fc);
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    const int top = qMax(qMin(m_row, m_rowSel), fr) - fr;
    const int bottom = qMax(m_row, m_rowSel) - fr;
    const int left = qMax(qMin(m_col, m_colSel), fc) - fc;
    const int right = qMax(m_col, m_colSel) - fc;
    selectionModel()->clearSelection();
    if (bottom >= top && right >= left && bottom >= 0 && right >= 0)
        selectionModel()->select(QItemSelection(m_model->index(top, left), m_model->index(bottom, right)),
                                 QItemSelectionModel::Select);
    m_settingCell = false;
}

void FlexGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_settingCell || !current.isValid())
        return;
    m_row = m_rowSel = current.row() + FixedRows();
    m_col = m_colSel = current.column() + FixedCols();
    markRange();
}

bool FlexGrid::viewportEvent(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease
        || type == QEvent::MouseButtonDblClick) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        const int r = rowAt(at.y());
        const int c = columnAt(at.x());
        m_mouseRow = r < 0 ? -1 : r + FixedRows();
        m_mouseCol = c < 0 ? -1 : c + FixedCols();
    }
    return QTableView::viewportEvent(event);
}

int FlexGrid::fixedHeaderHeight() const
{
    return FixedRows() == 1 && !horizontalHeader()->isHidden() ? horizontalHeader()->height() : 0;
}

int FlexGrid::fixedColumnWidth() const
{
    return FixedCols() == 1 && !verticalHeader()->isHidden() ? verticalHeader()->width() : 0;
}

double FlexGrid::ColWidth(int col) const
{
    if (col < 0 || col >= Cols())
        throw std::out_of_range("Subscript out of range");
    if (col < FixedCols())
        return pixelsToTwips(fixedColumnWidth());
    return pixelsToTwips(horizontalHeader()->sectionSize(col - FixedCols()));
}

void FlexGrid::setColWidth(int col, double twips)
{
    if (col < 0 || col >= Cols())
        throw std::out_of_range("Subscript out of range");
    const int px = qMax(0, twipsToPixels(twips));
    if (col < FixedCols()) {
        verticalHeader()->setFixedWidth(px);
        verticalHeader()->setVisible(px > 0);
    } else {
        horizontalHeader()->resizeSection(col - FixedCols(), px);
    }
}

double FlexGrid::RowHeight(int row) const
{
    if (row < 0 || row >= Rows())
        throw std::out_of_range("Subscript out of range");
    if (row < FixedRows())
        return pixelsToTwips(fixedHeaderHeight());
    return pixelsToTwips(verticalHeader()->sectionSize(row - FixedRows()));
}

void FlexGrid::setRowHeight(int row, double twips)
{
    if (row < 0 || row >= Rows())
        throw std::out_of_range("Subscript out of range");
    int px = qMax(0, twipsToPixels(twips));
    if (px > 0)
        px = qMax(px, m_rowHeightMin);
    if (row < FixedRows()) {
        horizontalHeader()->setFixedHeight(px);
        horizontalHeader()->setVisible(px > 0);
    } else {
        verticalHeader()->resizeSection(row - FixedRows(), px);
    }
}

double FlexGrid::RowHeightMin() const
{
    return pixelsToTwips(m_rowHeightMin);
}

void FlexGrid::setRowHeightMin(double twips)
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
    if (FixedRows() == 1 && horizontalHeader()->height() < m_rowHeightMin)
        horizontalHeader()->setFixedHeight(m_rowHeightMin);
}

double FlexGrid::RowPos(int row) const
{
    if (row < 0 || row >= Rows())
        throw std::out_of_range("Subscript out of range");
    if (row < FixedRows())
        return 0;
    return pixelsToTwips(fixedHeaderHeight() + rowViewportPosition(row - FixedRows()));
}

double FlexGrid::ColPos(int col) const
{
    if (col < 0 || col >= Cols())
        throw std::out_of_range("Subscript out of range");
    if (col < FixedCols())
        return 0;
    return pixelsToTwips(fixedColumnWidth() + columnViewportPosition(col - FixedCols()));
}

int FlexGrid::TopRow() const
{
    return verticalScrollBar()->value() + FixedRows();
}

void FlexGrid::setTopRow(int row)
{
    verticalScrollBar()->setValue(qMax(0, row - FixedRows()));
}

int FlexGrid::LeftCol() const
{
    return horizontalScrollBar()->value() + FixedCols();
}

void FlexGrid::setRedraw(bool redraw)
{
    m_redraw = redraw;
    m_model->setFrozen(!redraw);
    setUpdatesEnabled(redraw);
}

} // namespace korva
