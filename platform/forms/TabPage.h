#pragma once

#include "platform/forms/Container.h"

#include <QWidget>

namespace korva {

// One page of an SSTab: the container for the controls of that tab. It
// covers the whole tab control, so its children are placed from the tab
// control's top-left corner (the tab strip included), and what reaches past
// the tab control's edge is cut off.
class TabPage : public QWidget, public Container
{
    Q_OBJECT
public:
    TabPage(QWidget *tabControl, int index, ScaleMode mode);

    int index() const { return m_index; }
    QWidget *childHost() override { return this; }

protected:
    QSize innerPixelSize() const override { return size(); }

private:
    int m_index;
};

} // namespace korva
