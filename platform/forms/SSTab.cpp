/*
 * Implements the tab control: a child TabStrip paints the tabs and turns left presses into setTab
 * calls, while one TabPage per tab covers the whole control and only the current page is visible.
 * Tab geometry comes from tabRect, which splits the width evenly among the tabs, and tabAt maps a
 * press back through it. The setters for tab, caption, colour and height each repaint what they
 * affect, and the strip is raised so the pages, created after it, do not hide it.
 */
#include "platform/forms/SSTab.h"

#include "platform/forms/EventGuard.h"

#include <QMouseEvent>
#include <QPainter>
#include <stdexcept>

namespace korva {

// The tab strip: draws the tabs and turns a press on one into a tab change.
class TabStrip : public QWidget
{
public:
    explicit TabStrip(SSTab *tab) : QWidget(tab), m_tab(tab) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(m_tab->font());
        for (int i = 0; i < m_tab->Tabs(); ++i) {
            const QRect r = m_tab->tabRect(i);
            const bool current = i == m_tab->Tab();
            // The current tab takes the body colour; the others are drawn a shade darker, so the
            // current one reads as part of the page.
            p.fillRect(r, current ? m_tab->BackColor() : m_tab->BackColor().darker(110));
            p.setPen(QColor(128, 128, 128));
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.drawLine(r.topRight(), r.bottomRight());
            // The current tab's bottom edge is left open so that it joins the page body below it.
            if (!current)
                p.drawLine(r.bottomLeft(), r.bottomRight());
            p.setPen(m_tab->ForeColor());
            p.drawText(r, Qt::AlignCenter, m_tab->TabCaption(i));
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Only x decides the tab; any height inside the strip counts.
        const int tab = m_tab->tabAt(event->position().toPoint().x());
        // Only the left button changes tab, and the press is accepted either way so it does not
        // reach the tab control.
        if (tab >= 0 && event->button() == Qt::LeftButton)
            m_tab->setTab(tab);
        event->accept();
    }

private:
    SSTab *m_tab;
};

SSTab::SSTab(Container *parent, const QString &name, int tabs, int index, ScaleMode pageMode)
    : QWidget(parent->childHost()), Control(this, parent, name, index, MouseMode::Own),
      m_strip(new TabStrip(this))
{
    // With no tabs, Tabs() would be 0 and tabRect would divide by zero.
    if (tabs < 1)
        throw std::invalid_argument("a tab control needs at least one tab");
    for (int i = 0; i < tabs; ++i) {
        // Pages are made in index order, so page->index() equals the page's place in m_pages,
        // which setTab relies on.
        m_pages.append(new TabPage(this, i, pageMode));
        m_captions.append(QStringLiteral("Tab %1").arg(i));
        // Only page 0 shows, matching m_current's start value of 0.
        m_pages.last()->setVisible(i == 0);
    }
    m_strip->raise();
}

void SSTab::setTab(int tab)
{
    if (tab < 0 || tab >= Tabs())
        throw std::invalid_argument("Invalid property value");
    // Picking the current tab again fires no onTabClick.
    if (tab == m_current)
        return;
    const int previous = m_current;
    m_current = tab;
    for (TabPage *page : m_pages)
        page->setVisible(page->index() == tab);
    m_strip->update();
    update();
    // Copied so that a handler that replaces onTabClick still runs to its end; it gets the tab
    // that was current before.
    const auto handler = onTabClick;
    if (handler)
        runGuarded(this, "Click", [&] { handler(previous); });
}

QString SSTab::TabCaption(int tab) const
{
    // An index out of range gives an empty string here, while setTabCaption throws for it.
    return m_captions.value(tab);
}

void SSTab::setTabCaption(int tab, const QString &caption)
{
    if (tab < 0 || tab >= Tabs())
        throw std::invalid_argument("Invalid property value");
    m_captions[tab] = caption;
    m_strip->update();
}

double SSTab::TabHeight() const
{
    // Kept in pixels and converted into the unit of the container the tab control stands on.
    return container()->toUnits(m_tabHeight);
}

void SSTab::setTabHeight(double height)
{
    // Negative heights become 0; resizeEvent ignores its argument, so calling it lays the strip
    // out again at the new height.
    m_tabHeight = qMax(0, container()->toPixels(height));
    resizeEvent(nullptr);
    update();
}

TabPage *SSTab::page(int tab) const
{
    if (tab < 0 || tab >= Tabs())
        throw std::out_of_range("no tab " + std::to_string(tab));
    return m_pages[tab];
}

void SSTab::setBackColor(const QColor &color)
{
    m_backColor = color;
    update();
    m_strip->update();
}

void SSTab::setForeColor(const QColor &color)
{
    m_foreColor = color;
    m_strip->update();
}

QRect SSTab::tabRect(int tab) const
{
    const int n = Tabs();
    // Integer division spreads the remainder: width 100 and 3 tabs give left edges 0, 33 and 66
    // and widths 33, 33 and 34.
    const int left = width() * tab / n;
    const int right = width() * (tab + 1) / n;
    return {left, 0, right - left - 1, m_tabHeight - 1};
}

int SSTab::tabAt(int x) const
{
    for (int i = 0; i < Tabs(); ++i) {
        const QRect r = tabRect(i);
        // The +1 covers the gap column between tabs, so every x from 0 to width-1 hits a tab: for
        // width 100 and 3 tabs, tab 0 takes 0–32, tab 1 33–65 and tab 2 66–99.
        if (x >= r.left() && x <= r.right() + 1)
            return i;
    }
    // -1 for x left of 0 or past the last tab; the strip ignores such presses.
    return -1;
}

void SSTab::resizeEvent(QResizeEvent *)
{
    // The strip covers only the top, while each page covers the whole control, the strip's area
    // included.
    m_strip->setGeometry(0, 0, width(), m_tabHeight);
    for (TabPage *page : m_pages)
        page->setGeometry(0, 0, width(), height());
}

void SSTab::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The body starts one pixel above the strip's bottom, so its top border lies under the tabs'
    // bottom edges.
    const QRect body(0, m_tabHeight - 1, width() - 1, height() - m_tabHeight);
    p.fillRect(body, m_backColor);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(body);
}

} // namespace korva
