/*
 * Runs handlers behind exception barriers and names their source for the error list. runGuarded
 * logs failures to ErrorList with a path built by controlPath; resumeNext drops them silently.
 */
#include "platform/forms/EventGuard.h"

#include "platform/ErrorList.h"

#include <QObject>
#include <QVariant>
#include <QWidget>
#include <exception>

namespace korva {

namespace {

QString nameWithIndex(const QObject *o)
{
    QString name = o->objectName();
    const QVariant index = o->property("korvaIndex");
    // An index of -1, or no index property at all, adds nothing to the name.
    if (index.isValid() && index.toInt() >= 0)
        name += QStringLiteral("(%1)").arg(index.toInt());
    return name;
}

} // namespace

QString controlPath(const QObject *source)
{
    if (!source)
        return QStringLiteral("?");
    QString path = nameWithIndex(source);
    // A widget is prefixed with its top-level window's name, any other object with its parent's.
    // An unnamed window or parent, or a widget that is itself the window, leaves the bare name.
    if (const auto *w = qobject_cast<const QWidget *>(source)) {
        const QWidget *window = w->window();
        if (window && window != w && !window->objectName().isEmpty())
            path = window->objectName() + QLatin1Char('.') + path;
    } else if (const QObject *owner = source->parent(); owner && !owner->objectName().isEmpty()) {
        path = owner->objectName() + QLatin1Char('.') + path;
    }
    return path;
}

bool resumeNext(const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (...) {
        return false;
    }
}

bool runGuarded(const QObject *source, const char *event, const std::function<void()> &handler)
{
    // An unset handler counts as success.
    if (!handler)
        return true;
    QString reason;
    try {
        handler();
        return true;
    } catch (const std::exception &e) {
        reason = QString::fromUtf8(e.what());
    } catch (...) {
        // A non-standard exception has no message, so a fixed reason is logged.
        reason = QStringLiteral("unknown error");
    }
    ErrorList::instance().addLine(QStringLiteral("%1 %2: %3")
                                      .arg(controlPath(source), QString::fromLatin1(event), reason));
    return false;
}

} // namespace korva
