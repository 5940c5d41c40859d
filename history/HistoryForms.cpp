#include "history/HistoryForms.h"

#include "platform/forms/FormRegistry.h"

namespace history {

void registerForms()
{
    // Each history window adds its registration here as it joins the build.
}

} // namespace history
