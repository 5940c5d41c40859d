/*
 * Points the controller's start and stop hooks at the web server and registers its forms Form8 and
 * Form15.
 */
#include "web/WebCore.h"

#include "platform/forms/FormRegistry.h"
#include "web/Form15.h"
#include "web/Form8.h"
#include "web/WebSever.h"

namespace web {

void connectCore(ControllerHooks &hooks)
{
    hooks.startWebServer = [] { WebSever::StartWebServer(); };
    hooks.stopWebServer = [] { WebSever::StopWebServer(); };
    korva::forms().registerForm<Form8>();
    korva::forms().registerForm<Form15>();
}

} // namespace web
