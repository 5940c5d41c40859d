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

namespace {

// Han characters shared by both scripts are drawn in the shapes of the first
// CJK font that has them.
bool simplifiedChineseFirst = false;

} // namespace

QFont programFont(double points)
{
    const QString traditional = QStringLiteral("Noto Sans CJK TC");
    const QString simplified = QStringLiteral("Noto Sans CJK SC");
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), simplifiedChineseFirst ? simplified : traditional,
                      simplifiedChineseFirst ? traditional : simplified});
    font.setPointSizeF(points);
    return font;
}

void preferSimplifiedChinese(bool simplified)
{
    if (simplified == simplifiedChineseFirst)
        return;
    simplifiedChineseFirst = simplified;
    if (qApp)
        QApplication::setFont(programFont());
}

void prepareApplication(QApplication &app)
{
    app.setQuitOnLastWindowClosed(false);
    QApplication::setFont(programFont());
}

} // namespace korva
