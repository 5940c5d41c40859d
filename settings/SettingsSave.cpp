#include "settings/SettingsSave.h"

#include "core/DataCenterConfig.h"
#include "mainwindow/Language.h"
#include "platform/MsgBox.h"
#include "platform/forms/TextBox.h"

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

void focusBox(korva::TextBox &box)
{
    box.setFocus();
    box.selectAll();
}

} // namespace SettingsSave
