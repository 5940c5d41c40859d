#include "web/PageRoutes.h"

#include "platform/forms/FormRegistry.h"
#include "web/Form8.h"

const QList<PageRoute> &pageRoutes()
{
    static const QList<PageRoute> routes{
        {QStringLiteral("POST"), QStringLiteral("/controlmain.htm"), QStringLiteral("T1"), true,
         [](const PageArgs &args) { korva::form<Form8>().AnyControl(args.A); }},
    };
    return routes;
}
