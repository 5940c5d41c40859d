/*
 * Keeps one shared set of language hooks and answers each text from it, with a fallback when a
 * hook is unset.
 */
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
    // Events are numbered from 1 and the hook's index from 0.
    return texts.eventTypeName ? texts.eventTypeName(n - 1) : QString();
}

QString LangRow(int n)
{
    const CoreTexts &texts = coreTexts();
    return texts.langText ? texts.langText(n) : QString();
}

QString NoticeText(int row, const QString &english, const QString &tail)
{
    const QString text = LangRow(row);
    if (text.isEmpty())
        return english;
    // Without a tail the row stands alone, with no trailing blank.
    return tail.isEmpty() ? text : text + QLatin1Char(' ') + tail;
}

QString NoticeTextWith(int row, const QString &english, const QStringList &values)
{
    QString text = LangRow(row);
    if (text.isEmpty())
        return english;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // For row "Port %1 busy" and values {"COM3", "x"}: "Port COM3 busy x".
        const QString place = QLatin1Char('%') + QString::number(i + 1);
        if (text.contains(place))
            text.replace(place, values.at(i));
        else
            text += QLatin1Char(' ') + values.at(i);
    }
    return text;
}

QString EnglishEventTypeName(int n)
{
    const CoreTexts &texts = coreTexts();
    // Event 1 reads English row 131, event 12 row 142.
    return texts.englishText ? texts.englishText(EventTypeNameRow + n - 1) : EventTypeName(n);
}

QString EnglishRow(int n)
{
    const CoreTexts &texts = coreTexts();
    return texts.englishText ? texts.englishText(n) : LangRow(n);
}

} // namespace DataCenter
