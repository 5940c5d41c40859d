/*
 * Registers the three settings windows with the window registry.
 */
#include "settings/SettingsForms.h"

#include "platform/forms/FormRegistry.h"
#include "settings/Form14.h"
#include "settings/Form5.h"
#include "settings/Form9.h"

namespace settings {

void registerForms()
{
    korva::forms().registerForm<Form5>();
    korva::forms().registerForm<Form9>();
    korva::forms().registerForm<Form14>();
}

} // namespace settings
