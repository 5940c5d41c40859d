#include "history/LogCsvExport.h"

#include "platform/db/Recordset.h"

#include <QElapsedTimer>
#include <QSaveFile>

namespace {

constexpr int LoadField = 3;
constexpr int TemperatureField = 6;
constexpr qsizetype FlushBytes = 256 * 1024;
const QByteArray LineEnd("\r\n");

} // namespace

LogCsvExport::LogCsvExport(const korva::Recordset &records, bool hasLoad, bool hasTemperature) : m_records(records)
{
    for (int i = 0; i < records.fieldCount(); ++i) {
        if ((i == LoadField && !hasLoad) || (i == TemperatureField && !hasTemperature))
            continue;
        m_fields.append(i);
    }
}

QByteArray LogCsvExport::header() const
{
    QByteArray text;
    for (int i : m_fields)
        text += m_records.fieldName(i).toUtf8() + ',';
    return text + LineEnd;
}

void LogCsvExport::appendLine(int row, QByteArray &text) const
{
    for (int i : m_fields) {
        text += m_records.textAt(row, i).toUtf8();
        text += ',';
    }
    text += LineEnd;
}

LogCsvExport::Outcome LogCsvExport::write(const QString &fileName, int total, const Pause &pause)
{
    m_error.clear();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return Outcome::Failed;
    }
    QByteArray buffer = header();
    buffer.reserve(FlushBytes + 1024);
    const auto flush = [&] {
        const bool ok = file.write(buffer) == buffer.size();
        buffer.clear();
        return ok;
    };
    QElapsedTimer slice;
    slice.start();
    bool ok = true;
    for (int row = 0; row < total && ok; ++row) {
        appendLine(row, buffer);
        if (buffer.size() >= FlushBytes)
            ok = flush();
        if (ok && slice.elapsed() >= SliceMs) {
            if (!pause(row + 1)) {
                file.cancelWriting();
                return Outcome::Stopped;
            }
            slice.restart();
        }
    }
    ok = ok && flush();
    if (ok && !pause(total)) {
        file.cancelWriting();
        return Outcome::Stopped;
    }
    if (ok && file.commit())
        return Outcome::Written;
    m_error = file.errorString();
    file.cancelWriting();
    return Outcome::Failed;
}
