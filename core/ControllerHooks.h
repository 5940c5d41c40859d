#pragma once
// What the controller's start-up, tray and end call in other subsystems.
// The program's main sets those its subsystems provide; a hook left empty
// is skipped (its subsystem is not part of this build).

#include "core/PortSearch.h"

#include <QString>
#include <QtGlobal>
#include <functional>

struct ControllerHooks {
    // Form7.Loadlanguage: the texts of the language index.
    std::function<void(qint16 index)> loadLanguage;
    // language: the state text n (0-8) of the tray tip.
    std::function<QString(int state)> stateText;
    // WebSever.StartWebServer / StopWebServer.
    std::function<void()> startWebServer;
    std::function<void()> stopWebServer;
    // The scheduled-action executor's minute tick (ScheduleTimer).
    std::function<void()> scheduleTimer;
    // The main window's port-search progress panel.
    PortSearch::Panel searchPanel;
};
