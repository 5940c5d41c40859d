#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Database files for tests, made directly with SQLite (the layer itself never
// makes a file).
class DbFixture
{
public:
    DbFixture();
    QString path(const QString &name) const;
    // A new database file holding the given statements' result.
    QString makeDatabase(const QString &name, const QStringList &statements = {}) const;
    // The schema text of the program's event database, from the data folder.
    static QString eventSchema();

private:
    QTemporaryDir dir_;
};

// Runs one query on a file outside the layer and returns the first column of
// every row as text.
QStringList rawQuery(const QString &file, const QString &sql);
