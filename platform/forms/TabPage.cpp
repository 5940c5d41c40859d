/*
 * Builds a tab page as a container child of the tab control, named after its index.
 */
#include "platform/forms/TabPage.h"

namespace korva {

TabPage::TabPage(QWidget *tabControl, int index, ScaleMode mode)
    : QWidget(tabControl), Container(mode), m_index(index)
{
    setObjectName(QStringLiteral("page%1").arg(index));
}

} // namespace korva
