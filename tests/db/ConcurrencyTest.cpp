/*
 * Runs the database layer beside the db_reading_writer program, started as a second process on the
 * same day table. startWriter passes a row count of 0, so the writer appends until it is killed
 * and prints each row's number once that row is saved. dayFile must make the table first, because
 * the writer opens it as its recordset. One test reloads the table while rows arrive; the other
 * kills the writer mid-stream and checks that every row it reported is on disk.
 */
#include "DbFixture.h"
#include "WaitFor.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

using korva::Database;

namespace {

const QString Writer = QStringLiteral(KORVA_BINARY_DIR "/tests/db/db_reading_writer");

std::unique_ptr<QProcess> startWriter(const QString &file, int rows)
{
    auto writer = std::make_unique<QProcess>();
    writer->start(Writer, {file, QStringLiteral("20240507"), QString::number(rows)});
    EXPECT_TRUE(writer->waitForStarted()) << writer->errorString().toStdString();
    return writer;
}

QString dayFile(DbFixture &fx)
{
    const QString file = fx.makeDatabase(QStringLiteral("data.db"));
    EXPECT_TRUE(Database::open(file).createDayTable(QStringLiteral("20240507")));
    return file;
}

// The writer appends until the reader has seen the table grow ten times: a
// loaded machine may run the reader seldom, but never stops it seeing the
// writer at work.
TEST(Concurrency, ReaderLoadsTheDayWhileTheWriterAppends)
{
    DbFixture fx;
    const QString file = dayFile(fx);
    std::unique_ptr<QProcess> writer = startWriter(file, 0);
    Database db = Database::open(file);
    int grown = 0, last = 0;
    const QDeadlineTimer deadline(GenerousWaitMs);
    // Each pass opens a fresh recordset so it sees rows committed since the last pass. A dead
    // writer or the deadline also ends the loop, and the checks after the loop say which one did.
    while (grown < 10 && writer->state() == QProcess::Running && !deadline.hasExpired()) {
        QString error;
        auto rs = db.openRecordset(QStringLiteral("20240507"), &error);
        ASSERT_TRUE(rs) << error.toStdString();
        ASSERT_GE(rs->recordCount(), last);
        if (rs->recordCount() > last)
            ++grown;
        last = rs->recordCount();
        // The writer sets row n's time to n seconds past midnight, so row n's first field reads
        // back as the number n while fewer than 86400 rows exist.
        for (int row = 0; row < rs->recordCount(); ++row)   // whole rows, in order
            ASSERT_EQ(rs->numberAt(row, 0), double(row)) << row;
        // Waits at most 5 ms, giving a short pause between loads.
        writer->waitForFinished(5);
    }
    EXPECT_EQ(grown, 10) << "the loads never saw the writer append";
    EXPECT_EQ(writer->state(), QProcess::Running) << "the writer failed beside the reader: "
                                                  << writer->readAllStandardError().toStdString();
    writer->kill();
    writer->waitForFinished();
}

TEST(Concurrency, WriterKilledMidStreamLosesNoSavedRow)
{
    DbFixture fx;
    const QString file = dayFile(fx);
    std::unique_ptr<QProcess> writer = startWriter(file, 0);
    QByteArray printed;
    waitFor([&] {
        printed += writer->readAllStandardOutput();
        return printed.count('\n') >= 500;
    });
    writer->kill();   // SIGKILL
    writer->waitForFinished();
    printed += writer->readAllStandardOutput();
    const QList<QByteArray> lines = printed.trimmed().split('\n');
    ASSERT_GE(lines.size(), 500);
    // The last line printed is the number of the last saved row, so the count is one more: a last
    // line of 612 means 613 rows.
    const int saved = lines.last().toInt() + 1;

    EXPECT_EQ(rawQuery(file, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    auto rs = Database::open(file).openRecordset(QStringLiteral("20240507"));
    ASSERT_TRUE(rs);
    // The check is at least, not equal, because a row can be committed before the kill lands and
    // yet never be printed.
    ASSERT_GE(rs->recordCount(), saved);
    for (int row = 0; row < saved; ++row) {
        ASSERT_EQ(rs->numberAt(row, 0), double(row));
        ASSERT_EQ(rs->numberAt(row, 1), double(row % 1000));
    }
}

} // namespace
