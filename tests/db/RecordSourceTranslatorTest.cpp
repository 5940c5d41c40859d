/*
 * Parametrized checks of RecordSourceTranslator. statement rewrites #...# date literals into
 * quoted yyyy-MM-dd hh:mm:ss text and leaves any # inside strings or bracketed names alone. It
 * drops one trailing ';' and a trailing comment, and refuses a second statement, an impossible
 * date or an unclosed literal or string. recordSource turns a table name or SELECT into SQL,
 * naming the table and adding ORDER BY rowid only for a plain SELECT * on one table.
 */
#include "platform/db/RecordSourceTranslator.h"

#include <gtest/gtest.h>

using korva::RecordSourceTranslator;

namespace {

struct Rewrite
{
    const char *sql;
    const char *expected;   // nullptr: refused
};

class StatementRewrite : public ::testing::TestWithParam<Rewrite>
{
};

TEST_P(StatementRewrite, DateLiteralsAndSecondStatements)
{
    const Rewrite c = GetParam();
    QString out, error;
    const bool ok = RecordSourceTranslator::statement(QString::fromUtf8(c.sql), out, &error);
    // A null expected value means the text is refused; the refusal must also fill in the error.
    if (!c.expected) {
        EXPECT_FALSE(ok) << out.toStdString();
        EXPECT_FALSE(error.isEmpty());
    } else {
        ASSERT_TRUE(ok) << error.toStdString();
        EXPECT_EQ(out.toStdString(), c.expected);
    }
}

// A time alone gets the date 1899-12-30, and a date alone gets 00:00:00. One-digit fields are
// padded, so 8:05 becomes 08:05:00. Only the last five cases and the two with a second statement
// or ';;' are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, StatementRewrite,
    ::testing::Values(
        Rewrite{"Select * From [20240507] Where [date] > #00:00:00#",
                "Select * From [20240507] Where [date] > '1899-12-30 00:00:00'"},
        Rewrite{"[date] > #08:00:00# And [date] < #17:00:00#",
                "[date] > '1899-12-30 08:00:00' And [date] < '1899-12-30 17:00:00'"},
        Rewrite{"[date] >= #2024/5/01# AND [date] < #2024/6/01#",
                "[date] >= '2024-05-01 00:00:00' AND [date] < '2024-06-01 00:00:00'"},
        Rewrite{"[DateANDTime] <= #2024/05/17 03:00:00#", "[DateANDTime] <= '2024-05-17 03:00:00'"},
        Rewrite{"date> #2024/5/17 14:03:07#", "date> '2024-05-17 14:03:07'"},
        Rewrite{"[x] < #2024/1/1 8:05#", "[x] < '2024-01-01 08:05:00'"},
        Rewrite{"[a] = 'x#2024/5/1#y' Or [b] = 'it''s #1#'", "[a] = 'x#2024/5/1#y' Or [b] = 'it''s #1#'"},
        Rewrite{"[na#me] = 1", "[na#me] = 1"},
        Rewrite{"Select 1;", "Select 1"},
        Rewrite{"Select ';' -- a comment; not a statement", "Select ';'"},
        Rewrite{"Select * From [t]; DROP TABLE [t]", nullptr},
        Rewrite{"Select * From [t] Where [a] = 1;;", nullptr},
        Rewrite{"[d] = #2024/2/30#", nullptr},
        Rewrite{"[d] = #24:00:00#", nullptr},
        Rewrite{"[d] = #Now#", nullptr},
        Rewrite{"[d] = #08:00:00", nullptr},
        Rewrite{"[a] = 'open", nullptr}));

struct Source
{
    const char *source;
    const char *table;     // "" when not a single-table source
    const char *sqlEnds;   // how the statement ends
};

class RecordSources : public ::testing::TestWithParam<Source>
{
};

TEST_P(RecordSources, TableAndOrder)
{
    const Source c = GetParam();
    RecordSourceTranslator::Source out;
    QString error;
    ASSERT_TRUE(RecordSourceTranslator::recordSource(QString::fromUtf8(c.source), out, &error)) << error.toStdString();
    EXPECT_EQ(out.table.toStdString(), c.table);
    // rowidLast is expected exactly when a single table is named, even where the source's own
    // Order By is kept.
    EXPECT_EQ(out.rowidLast, *c.table != 0);
    EXPECT_TRUE(out.sql.endsWith(QString::fromUtf8(c.sqlEnds))) << out.sql.toStdString();
}

// A bare or bracketed name becomes a double-quoted table in the SQL, and doubled quotes in a name
// reduce to single ones. A column list, two tables, or a subquery with Group By name no table, and
// the text is kept as written.
INSTANTIATE_TEST_SUITE_P(
    Texts, RecordSources,
    ::testing::Values(
        Source{"20240507", "20240507", "FROM \"20240507\" ORDER BY rowid"},
        Source{"[allevent]", "allevent", "FROM \"allevent\" ORDER BY rowid"},
        Source{"SELECT  *  FROM LangData", "LangData", "FROM LangData ORDER BY rowid"},
        Source{"Select *  From  [20240517] Where  [date] > #03:00:00# And [date] < #05:00:00#", "20240517",
               "[date] < '1899-12-30 05:00:00' ORDER BY rowid"},
        Source{"Select *  From [schedule] Where  [date] = #2024/3/15# Or [rept] In ('Day','W5' ,'M15')", "schedule",
               "'M15') ORDER BY rowid"},
        Source{"Select * From [t] Order By [x] Desc", "t", "Order By [x] Desc"},
        Source{"Select * From \"odd \"\"name\"\"\"", "odd \"name\"", "ORDER BY rowid"},
        Source{"Select [type] From [allevent]", "", "From [allevent]"},
        Source{"Select * From [a], [b]", "", "[a], [b]"},
        Source{"Select * From [a] Where [x] In (Select [y] From [b]) Group By [x]", "", "Group By [x]"}));

TEST(RecordSourceTranslator, RefusesEmptySourceAndSecondStatement)
{
    RecordSourceTranslator::Source out;
    // A blank source is refused, and so is a second statement after a table name.
    EXPECT_FALSE(RecordSourceTranslator::recordSource(QStringLiteral("   "), out));
    EXPECT_FALSE(RecordSourceTranslator::recordSource(QStringLiteral("allevent; DELETE FROM allevent"), out));
}

} // namespace
