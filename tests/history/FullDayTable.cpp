/*
 * Creates a day table through the database layer and fills it in one statement, with one row per
 * second generated by a recursive counter n from 0 to 86399.
 */
#include "FullDayTable.h"

bool makeFullDayTable(korva::Database &db, const QString &table, QString *error)
{
    const QString rows = QStringLiteral(
        "WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < 86399) "
        "INSERT INTO [%1] SELECT printf('1899-12-30 %02d:%02d:%02d', n / 3600, n / 60 % 60, n % 60), "
        "200 + (n % 81) * 0.5, 220 + (n % 21) * 0.5, CASE WHEN n = 3601 THEN NULL ELSE n % 101 END, "
        "49.5 + (n % 9) * 0.125, 100 - n % 51, 25 + (n % 31) * 0.5 FROM s");
    // Rows are inserted only if the table could be created.
    return db.createDayTable(table, error) && db.execute(rows.arg(table), {}, error);
}
