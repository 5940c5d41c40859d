#pragma once
// Writes the rows of a recordset as the data log's CSV file (LogCsv): a
// header of the field names, then one line per row, each field followed by
// "," and every line by CR LF; nothing quoted; a value as its text form,
// NULL as nothing. Field 3 (Load) is left out for a UPS without load
// readings and field 6 (Temperature) for one without temperature.
//
// The file is written through QSaveFile: a file of that name is replaced
// only when the whole export succeeded; a failed or stopped export leaves
// any file that was there as it was and no partial file behind, also when
// the program ends right after stop().

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QSaveFile;

namespace korva {
class Recordset;
}

class LogCsvExport
{
public:
    enum class Outcome { Written, Stopped, Failed };
    // Called about every SliceMs while rows are written and once after the
    // last row, with the number of rows written so far (where the caller
    // shows the progress and lets events run).
    using Pause = std::function<void(int written)>;
    static constexpr int SliceMs = 20;

    LogCsvExport(const korva::Recordset &records, bool hasLoad, bool hasTemperature);
    ~LogCsvExport();

    const QList<int> &fields() const { return m_fields; }
    QByteArray header() const;
    // Appends the line of one row.
    void appendLine(int row, QByteArray &text) const;

    // Writes the header and rows 0 to total - 1 to fileName.
    Outcome write(const QString &fileName, int total, const Pause &pause);
    // Stops a write from inside its pause: what was written is discarded at
    // once, and write() returns Stopped.
    void stop();
    // Why the last write failed.
    QString errorString() const { return m_error; }

private:
    const korva::Recordset &m_records;
    QList<int> m_fields;
    QString m_error;
    std::unique_ptr<QSaveFile> m_file;   // while writing
};
