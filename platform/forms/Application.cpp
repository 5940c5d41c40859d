#include "platform/forms/Application.h"

#include "platform/forms/EventGuard.h"

#include <QFont>

namespace korva {

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    prepareApplication(*this);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool result = false;
    runGuarded(receiver, "event", [&] { result = QApplication::notify(receiver, event); });
    return result;
}

QFont programFont(double points)
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK TC"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(points);
    return font;
}

void prepareApplication(QApplication &app)
{
    app.setQuitOnLastWindowClosed(false);
    QApplication::setFont(programFont());
}

} // namespace korva
