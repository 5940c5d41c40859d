#include "core/CoreTexts.h"

namespace DataCenter {

CoreTexts &coreTexts()
{
    static CoreTexts texts;
    return texts;
}

QString EventTypeName(int n)
{
    const CoreTexts &texts = coreTexts();
    return texts.eventTypeName ? texts.eventTypeName(n - 1) : QString();
}

QString LangRow(int n)
{
    const CoreTexts &texts = coreTexts();
    return texts.langText ? texts.langText(n) : QString();
}

} // namespace DataCenter
