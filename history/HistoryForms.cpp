#include "history/HistoryForms.h"

#include "platform/forms/FormRegistry.h"
#include "history/Form2.h"

namespace history {

void registerForms()
{
    korva::forms().registerForm<Form2>();
    // Each history window adds its registration here as it joins the build.
}

} // namespace history
