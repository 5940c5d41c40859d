#include "mainwindow/CoreLanguage.h"

#include "core/CoreTexts.h"
#include "core/Form10.h"
#include "core/Form11.h"
#include "core/Form12.h"
#include "core/ProgramState.h"
#include "mainwindow/Form7.h"
#include "mainwindow/Language.h"
#include "mainwindow/LanguageTable.h"
#include "platform/forms/FormRegistry.h"

#include <functional>

namespace language {

namespace {

// Entry `index` of a list (a text list, or the rows of a language), empty
// outside it.
template <std::size_t N>
QString entry(const std::array<QString, N> &list, int index)
{
    return index >= 0 && index < int(N) ? list[index] : QString();
}

// A countdown window: its cancel button, a caption of the program's name, a
// hyphen and the window's title row, and the window's own further texts.
template <class Countdown>
void registerCountdownTexts(std::function<int()> titleRow, std::function<void(Countdown &)> further = {})
{
    registerWindowTexts(Countdown::Number, [titleRow, further] {
        Countdown &window = korva::form<Countdown>();
        window.Command1->setCaption(LangText[83]);
        window.setCaption(Program::AppName + QLatin1Char('-') + LangText[titleRow()]);
        if (further)
            further(window);
    });
}

} // namespace

void connectCore(ControllerHooks &hooks)
{
    hooks.loadLanguage = [](qint16 index) { korva::form<Form7>().Loadlanguage(index); };
    hooks.stateText = [](int state) { return entry(StateText, state); };

    DataCenter::CoreTexts &texts = DataCenter::coreTexts();
    texts.eventTypeName = [](int index) { return entry(EventTypeName, index); };
    texts.setLanguageText = [](int formNumber) { SetLanguageText(formNumber); };
    texts.langText = [](int row) { return entry(LangText, row); };
    texts.englishText = [](int row) {
        static const std::array<QString, LangTextCount> english = [] {
            std::array<QString, LangTextCount> rows;
            LanguageTable::copyBuiltInEnglish(rows);
            return rows;
        }();
        return entry(english, row);
    };

    // The controller: its tray menu and its (hidden) caption. The controller
    // is loaded from the start-up (its Load is what loads the language) to
    // the end of the run; it is never loaded from here, since loading it
    // would be a second start-up of the program.
    registerWindowTexts(Form12::Number, [] {
        auto *controller = dynamic_cast<Form12 *>(korva::forms().loadedForm(Form12::Number));
        if (!controller)
            return;
        controller->SHOWPROGRAM->setText(LangText[176]);
        controller->ENDPROG->setText(LangText[177]);
        controller->setCaption(LangText[215]);
    });
    registerCountdownTexts<Form10>([] { return 213; });
    registerCountdownTexts<Form11>(&Form11::TitleRow, [](Form11 &window) {
        window.Label3->setCaption(LangText[DataCenter::CancelWaitingTitleRow]);
    });
}

} // namespace language
