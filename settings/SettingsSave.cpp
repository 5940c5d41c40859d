/*
 * Saves the configuration and reports failure in a message box, and focuses an input box with all
 * of its text selected.
 */
#include "settings/SettingsSave.h"

#include "core/DataCenterConfig.h"
#include "mainwindow/Language.h"
#include "platform/MsgBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <exception>

namespace SettingsSave {

namespace {
constexpr int SaveFailedRow = 273;
}

bool saveConfigOrTell()
{
    try {
        DataCenter::SaveConfig();
        return true;
    } catch (const std::exception &e) {
        korva::MsgBox(language::LangText[SaveFailedRow] + QLatin1Char('\n') + QString::fromLocal8Bit(e.what()),
                      korva::vbOKOnly | korva::vbExclamation);
        return false;
    }
}

void focusBox(QWidget &box)
{
    box.setFocus();
    if (auto *text = qobject_cast<QLineEdit *>(&box))
        text->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(&box); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

} // namespace SettingsSave
