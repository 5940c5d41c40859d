#pragma once
// A program folder for the scheduler's benchmarks: the painted pictures and
// an Event.db whose schedule holds `rows` rows, the clock at 15 March 2024
// 00:00:30. March 2024 holds about 34 actions a day (600 once-only rows,
// 60 weekly, 30 monthly, 5 daily rows and 5 exceptions), 300 once-only rows
// lie in other months of 2024, and every further row is a once-only row of
// another year.

#include <QString>
#include <QTemporaryDir>

// Runs SQL on a database file through its own connection.
void runSql(const QString &file, const QString &sql);

class ScheduleFolder
{
public:
    explicit ScheduleFolder(int rows);
    ~ScheduleFolder();

    QString eventDb() const { return m_dir.filePath(QStringLiteral("database/Event.db")); }

private:
    QTemporaryDir m_dir;
};
