#include "history/HistoryForms.h"

#include "history/Form2.h"
#include "platform/forms/FormRegistry.h"

namespace history {

void registerForms()
{
    korva::forms().registerForm<Form2>();
}

} // namespace history
