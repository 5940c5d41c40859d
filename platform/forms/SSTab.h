#pragma once

#include "platform/forms/Control.h"
#include "platform/forms/TabPage.h"

#include <QList>
#include <QStringList>
#include <QWidget>

namespace korva {

// A tab control: a strip of equally wide tabs TabHeight high along the top
// and one page (a container) per tab; only the current tab's page shows.
// Controls go on page(i); their places are measured from the tab control's
// top-left corner in the pages' unit (twips unless given otherwise).
// onTabClick(previousTab) runs when the user picks another tab and when code
// sets Tab to a different value.
class SSTab : public QWidget, public Control
{
    Q_OBJECT
public:
    SSTab(Container *parent, const QString &name, int tabs, int index = -1,
          ScaleMode pageMode = ScaleMode::Twips);

    std::function<void(int previousTab)> onTabClick;

    int Tabs() const { return static_cast<int>(m_pages.size()); }
    int Tab() const { return m_current; }
    void setTab(int tab);
    QString TabCaption(int tab) const;
    void setTabCaption(int tab, const QString &caption);
    // In the unit of the container the tab control stands on.
    double TabHeight() const;
    void setTabHeight(double height);
    int tabHeightPixels() const { return m_tabHeight; }

    TabPage *page(int tab) const;

    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor &color);
    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class TabStrip;
    int tabAt(int x) const;
    QRect tabRect(int tab) const;

    QList<TabPage *> m_pages;
    QStringList m_captions;
    QWidget *m_strip;
    int m_current = 0;
    int m_tabHeight = 20;
    QColor m_backColor{240, 240, 240};
    QColor m_foreColor{0, 0, 0};
};

} // namespace korva
