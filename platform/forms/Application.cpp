#include "platform/forms/Application.h"

#include "platform/forms/EventGuard.h"

#include <QFont>
#include <QWidget>

namespace korva {

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    prepareApplication(*this);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // One capture the size of a pointer: the handler is kept inside the
    // std::function, with no allocation for every event delivered.
    struct Delivery
    {
        Application *application;
        QObject *receiver;
        QEvent *event;
        bool result = false;
    } delivery{this, receiver, event};
    runGuarded(receiver, "event", [&delivery] {
        delivery.result = delivery.application->QApplication::notify(delivery.receiver, delivery.event);
    });
    return delivery.result;
}

namespace {

// Han characters shared by both scripts are drawn in the shapes of the first
// CJK font that has them.
bool simplifiedChineseFirst = false;

const QString TraditionalFamily = QStringLiteral("Noto Sans CJK TC");
const QString SimplifiedFamily = QStringLiteral("Noto Sans CJK SC");

// Puts the font's two Chinese families in the order of the chosen script.
// Qt keeps the fallback fonts it found for a family and style hint for the
// rest of the run: each order has a style hint of its own, so that a change
// of script is not drawn with the other order's cached fallbacks. (The hint
// matters only where DejaVu Sans itself is missing.)
bool orderChineseFamilies(QFont &font)
{
    QStringList families = font.families();
    const qsizetype first = families.indexOf(simplifiedChineseFirst ? SimplifiedFamily : TraditionalFamily);
    const qsizetype second = families.indexOf(simplifiedChineseFirst ? TraditionalFamily : SimplifiedFamily);
    if (first < 0 || second < 0)
        return false;
    if (first > second)
        families.swapItemsAt(first, second);
    font.setFamilies(families);
    font.setStyleHint(simplifiedChineseFirst ? QFont::SansSerif : QFont::AnyStyle);
    return true;
}

} // namespace

QFont programFont(double points)
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), TraditionalFamily, SimplifiedFamily});
    orderChineseFamilies(font);
    font.setPointSizeF(points);
    return font;
}

void preferSimplifiedChinese(bool simplified)
{
    if (simplified == simplifiedChineseFirst)
        return;
    simplifiedChineseFirst = simplified;
    if (!qApp)
        return;
    QApplication::setFont(programFont());
    // Controls that carry a font of their own (a size or weight of their
    // own) keep it, with the Chinese fonts of the new script.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (!widget->testAttribute(Qt::WA_SetFont))
            continue;
        QFont font = widget->font();
        if (orderChineseFamilies(font))
            widget->setFont(font);
    }
}

void chooseEventLoop()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if ((platform == "offscreen" || platform == "minimal") && !qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}

void prepareApplication(QApplication &app)
{
    app.setQuitOnLastWindowClosed(false);
    QApplication::setFont(programFont());
}

} // namespace korva
