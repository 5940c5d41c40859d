#include "history/HistoryForms.h"

#include "history/Form3.h"
#include "history/Form6.h"
#include "platform/forms/FormRegistry.h"
#include "history/Form2.h"

namespace history {

void registerForms()
{
    korva::forms().registerForm<Form2>();
    // Each history window adds its registration here as it joins the build.
    korva::forms().registerForm<Form3>();
    korva::forms().registerForm<Form6>();
}

} // namespace history
