/*
 * Writes a recordset's rows as comma-separated lines into a QSaveFile, so the named file appears
 * only after a successful commit. The field list is fixed at construction: fields 3 and 6 are left
 * out when their data is absent. write buffers lines and writes them each time 256 KiB gather, and
 * after each time slice it calls pause with the number of rows done. A stop from inside pause
 * drops the unfinished file, and write then returns Stopped.
 */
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
        // Field 3 is left out without load data, and field 6 without temperature data.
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

LogCsvExport::~LogCsvExport() = default;

void LogCsvExport::stop()
{
    m_file.reset();   // a save file dropped before its commit removes what it wrote
}

LogCsvExport::Outcome LogCsvExport::write(const QString &fileName, int total, const Pause &pause)
{
    m_error.clear();
    m_file = std::make_unique<QSaveFile>(fileName);
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_error = m_file->errorString();
        m_file.reset();
        return Outcome::Failed;
    }
    QByteArray buffer = header();
    // The extra 1024 bytes hold the line that crosses the flush size, so that line usually does
    // not make the buffer grow.
    buffer.reserve(FlushBytes + 1024);
    const auto flush = [&] {
        const bool ok = m_file->write(buffer) == buffer.size();
        buffer.truncate(0);
        return ok;
    };
    QElapsedTimer slice;
    slice.start();
    bool ok = true;
    // The loop ends at the first failed write.
    for (int row = 0; row < total && ok; ++row) {
        appendLine(row, buffer);
        if (buffer.size() >= FlushBytes)
            ok = flush();
        if (ok && slice.elapsed() >= SliceMs) {
            // pause may call stop(), which drops the file; that is checked right after the call.
            pause(row + 1);
            if (!m_file)
                return Outcome::Stopped;
            slice.restart();
        }
    }
    // Writes the rest of the buffer, then reports all rows done before the commit.
    if (ok && flush()) {
        pause(total);
        if (!m_file)
            return Outcome::Stopped;
        if (m_file->commit()) {
            m_file.reset();
            return Outcome::Written;
        }
    }
    // Reached when a write or the commit fails; the file is still held here, so its error text can
    // be read.
    m_error = m_file->errorString();
    m_file.reset();
    return Outcome::Failed;
}
