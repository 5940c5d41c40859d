#include "core/UserNotice.h"

#include "core/DataCenterEvents.h"
#include "core/ErrorLine.h"

#include <cstdio>

namespace UserNotice {

void tell(const QString &text)
{
    tell(text, text);
}

void tell(const QString &line, const QString &messageLine)
{
    ErrorLine::addText(line);
    DataCenter::AddRecentNotice(messageLine);
}

void toStandardError(const QString &text)
{
    std::fprintf(stderr, "Korva: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace UserNotice
