/*
 * Sets the controller's two hooks: language loading goes to Form7, and state texts come from
 * StateText.
 */
#include "mainwindow/ControllerLanguage.h"

#include "mainwindow/Form7.h"
#include "mainwindow/Language.h"
#include "platform/forms/FormRegistry.h"

namespace language {

void connectController(ControllerHooks &hooks)
{
    hooks.loadLanguage = [](qint16 index) { korva::form<Form7>().Loadlanguage(index); };
    hooks.stateText = [](int state) {
        // A state outside the table, such as -1 or the table's size, gives an empty text.
        return state >= 0 && state < int(StateText.size()) ? StateText[state] : QString();
    };
}

} // namespace language
