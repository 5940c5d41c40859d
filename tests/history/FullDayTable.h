#pragma once
// A day table with one row a second, 86,400 rows from 00:00:00 to 23:59:59,
// made through the database layer. Second n holds Input voltage
// 200 + (n % 81) / 2, Output voltage 220 + (n % 21) / 2, Load n % 101 (NULL
// at 01:00:01), Frequency 49.5 + (n % 9) / 8, Battery capacious
// 100 - n % 51, Temperature 25 + (n % 31) / 2.

#include "platform/db/Database.h"

#include <QString>

bool makeFullDayTable(korva::Database &db, const QString &table, QString *error);
