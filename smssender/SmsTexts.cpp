/*
 * Loads one language's column from the language database and slices it by fixed row numbers into
 * the SmsTexts tables and single texts. The column read is number language + 1. When the read
 * gives nothing, the default SmsTexts is returned, whose lists still hold their fixed counts of
 * empty strings.
 */
#include "smssender/SmsTexts.h"

#include "smssender/LangDataColumn.h"

namespace txtsend {

namespace {

constexpr int OkCaptionRow = 82;
constexpr int StatusFirstRow = 183;
constexpr int ReplyFirstRow = 190;
constexpr int ErrorFirstRow = 218;
constexpr int NoGatewayRow = 286;
constexpr int ZeroPhoneRow = 344;
constexpr int NoSuchGatewayRow = 345;
constexpr int NoKnownCodeRow = 346;
constexpr int ClosedEarlyRow = 347;
constexpr int NoAnswerRow = 348;
constexpr int RefusedRow = 362;
constexpr int HostNotFoundRow = 363;
constexpr int UnknownOutcomeRow = 364;

QStringList rows(const QStringList &column, int first, int count)
{
    QStringList texts;
    // value() gives an empty string for a row past the column's end, so a short column still
    // yields exactly count entries.
    for (int row = first; row < first + count; ++row)
        texts << column.value(row);
    return texts;
}

} // namespace

// Fixed-length lists keep SmsSender's StatusText[...] lookups in range even when no texts were
// read.
QStringList SmsTexts::emptyTexts(int count)
{
    return QStringList(count, QString());
}

SmsTexts SmsTexts::InitLanguage(const QString &databasePath, int language, QString *error)
{
    SmsTexts texts;
    const QStringList column = LangDataColumn::read(databasePath, language + 1, error);
    // An empty column leaves every text empty, and startStatus empty as well.
    if (column.isEmpty())
        return texts;
    texts.StatusText = rows(column, StatusFirstRow, StatusCount);
    texts.ReplyText = rows(column, ReplyFirstRow, ReplyCount);
    texts.ErrorText = rows(column, ErrorFirstRow, ErrorCount);
    texts.okCaption = column.value(OkCaptionRow);
    texts.noGateway = column.value(NoGatewayRow);
    texts.zeroPhone = column.value(ZeroPhoneRow);
    texts.noSuchGateway = column.value(NoSuchGatewayRow);
    texts.noKnownCode = column.value(NoKnownCodeRow);
    texts.closedEarly = column.value(ClosedEarlyRow);
    texts.noAnswer = column.value(NoAnswerRow);
    texts.refused = column.value(RefusedRow);
    texts.hostNotFound = column.value(HostNotFoundRow);
    texts.unknownOutcome = column.value(UnknownOutcomeRow);
    // The status line starts with the connecting text, not with the text of
    // gateway error 001: a connection that fails would otherwise read as a
    // refused login.
    texts.startStatus = texts.StatusText.value(Connecting);
    return texts;
}

} // namespace txtsend
