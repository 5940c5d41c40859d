/*
 * Registers the scheduler's window with the form registry and points the controller's
 * schedule-timer hook at a new executor's tick.
 */
#include "scheduler/SchedulerStart.h"

#include "scheduler/Form4.h"
#include "scheduler/ScheduleExecutor.h"
#include "platform/forms/FormRegistry.h"

#include <memory>

namespace scheduler {

void registerForms()
{
    korva::forms().registerForm<Form4>();
}

void connectCore(ControllerHooks &hooks)
{
    // The hook's lambda holds the shared pointer, so the executor lives as long as the hook.
    auto executor = std::make_shared<ScheduleExecutor>();
    hooks.scheduleTimer = [executor] { executor->tick(); };
}

} // namespace scheduler
