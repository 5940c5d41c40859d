#include "history/HistoryForms.h"

#include "history/Form6.h"
#include "platform/forms/FormRegistry.h"

namespace history {

void registerForms()
{
    // Each history window adds its registration here as it joins the build.
    korva::forms().registerForm<Form6>();
}

} // namespace history
