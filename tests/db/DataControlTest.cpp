/*
 * Checks that DataControl::refresh opens its record source in its database and holds the result as
 * recordset(). It also checks that the recordset's moves are passed on as reposition signals, and
 * that a failed refresh clears the recordset and reports an error.
 */
#include "DbFixture.h"

#include "platform/db/DataControl.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using korva::DataControl;

namespace {

TEST(DataControl, RefreshOpensTheSourceAndAFailureLeavesNoRecordset)
{
    DbFixture fx;
    const QString file = fx.makeDatabase(QStringLiteral("data.db"), {QStringLiteral("CREATE TABLE \"20240507\" (date DATETEXT)"),
                                                                     QStringLiteral("INSERT INTO \"20240507\" VALUES ('1899-12-30 01:00:00')")});
    DataControl data;
    QSignalSpy reposition(&data, &DataControl::reposition);
    QSignalSpy changed(&data, &DataControl::recordsetChanged);
    data.setDatabaseName(file);
    data.setRecordSource(QStringLiteral("20240507"));
    ASSERT_TRUE(data.refresh());
    ASSERT_NE(data.recordset(), nullptr);
    EXPECT_EQ(data.recordset()->recordCount(), 1);
    // Loading the recordset itself emits one reposition.
    EXPECT_EQ(reposition.count(), 1);
    data.recordset()->moveNext();
    EXPECT_EQ(reposition.count(), 2);   // the recordset's moves reach the control

    data.setRecordSource(QStringLiteral("20240508"));
    QString error;
    EXPECT_FALSE(data.refresh(&error));
    EXPECT_EQ(data.recordset(), nullptr);
    // One recordsetChanged comes from the successful load and one from the failed refresh that
    // cleared it.
    EXPECT_EQ(changed.count(), 2);
    // A failed refresh emits no reposition.
    EXPECT_EQ(reposition.count(), 2);

    data.setDatabaseName(fx.path(QStringLiteral("missing.db")));
    data.setRecordSource(QStringLiteral("20240507"));
    EXPECT_FALSE(data.refresh(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("not found")));
}

} // namespace
