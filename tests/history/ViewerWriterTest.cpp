// The viewer at work while the monitor logs: the poll cycle against the UPS
// simulator on a pseudo-terminal and the one-second readings writer run in
// this process, driven by their timers, while the viewer opens, picks a
// full day, filters, reloads and exports it. Every tick of the writer keeps
// its row. (How long the writer waits while the viewer works depends on the
// machine's load: bench_history measures it.)
#include "FilterExample.h"
#include "ViewerFixture.h"
#include "UpsSimProcess.h"

#include "../db/DbFixture.h"
#include "core/DataCenterDatabase.h"
#include "core/DataCenterReadings.h"
#include "core/PollCycle.h"
#include "core/UserCommandSlot.h"
#include "platform/Clock.h"
#include "platform/DateText.h"
#include "platform/FileDialog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

using korva::testing::UpsSimProcess;

namespace {

// Moves the program's clock on with real time from a chosen moment, so the
// rows carry real seconds of a day the test chooses.
class RealTimeClock
{
public:
    explicit RealTimeClock(const QDateTime &start)
    {
        korva::Clock::setNow(start);
        m_elapsed.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { korva::Clock::advance(m_elapsed.restart()); });
        m_timer.start(10);
    }

private:
    QElapsedTimer m_elapsed;
    QTimer m_timer;
};

// Runs each action as an event of its own, the way a user's clicks come:
// the timers that fell due during one action run before the next.
void asUserActions(const QList<std::function<void()>> &actions)
{
    for (const auto &action : actions) {
        bool done = false;
        QTimer::singleShot(0, [&] {
            action();
            done = true;
        });
        ASSERT_TRUE(waitFor([&] { return done; }));
    }
}

} // namespace

TEST_F(ViewerFixture, TheReadingsWriterLosesNoSecondWhileTheViewerWorks)
{
    constexpr int Port = 5;
    RealTimeClock clock(QDateTime(QDate(2024, 5, 9), QTime(10, 0)));
    UpsSimProcess sim;
    ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
    QFile map(path(QStringLiteral("serialports.map")));
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    map.write(QStringLiteral("COM%1=%2\n").arg(Port).arg(sim.devicePath()).toUtf8());
    map.close();
    PollCycle cycle;
    cycle.MSComm1.setCommPort(Port);
    cycle.ConnectType = PollCycle::SerialLinkType;
    cycle.ConnectPort = Port;
    DataCenter::SetLinkOK(DataCenter::False);
    DataCenter::SetUserCommandSlot(&cycle.UserCommand);
    QTimer COMtime;
    QObject::connect(&COMtime, &QTimer::timeout, &cycle, &PollCycle::tick);
    COMtime.start(500);
    QTimer AddDataTimer;
    int rowsWritten = 0;
    QObject::connect(&AddDataTimer, &QTimer::timeout, [&rowsWritten] {
        if (DataCenter::GetLinkOK() && DataCenter::GetDBReady()) {
            DataCenter::AddDataRecord();
            ++rowsWritten;
        }
    });
    AddDataTimer.start(1000);
    const QString today = QStringLiteral("20240509");
    ASSERT_TRUE(waitFor([&] {
        return countOf(QStringLiteral("sqlite_master"), QStringLiteral("name = '%1'").arg(today)) == QStringLiteral("1")
               && countOf(today).toInt() >= 2;
    }));

    Form2 &viewer = openViewer();
    EXPECT_EQ(viewer.ShownDay, today);
    korva::FileDialogRecorder dialog(path(QStringLiteral("day.csv")));
    asUserActions({
        [&] { pickDay(viewer, QDate(2024, 5, 7)); },
        [&] { setFilterExample2(viewer); },
        [&] { viewer.Command4->click(); },
        [&] { viewer.RefreshData(); },
        [&] { viewer.Command8->click(); },
        [&] { viewer.Command4->click(); },
        [&] { viewer.ExportDialog(); },
    });
    EXPECT_EQ(viewer.DBgrid1->Rows(), FullDayRows);   // after the 00:00:00 row is filtered out
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("day.csv"))));
    const int before = countOf(today).toInt();
    ASSERT_TRUE(waitFor([&] { return countOf(today).toInt() >= before + 2; }));
    AddDataTimer.stop();
    COMtime.stop();
    DataCenter::SetUserCommandSlot(nullptr);
    cycle.MSComm1.setPortOpen(false);
    sim.stop();

    const QStringList stamps = rawQuery(dataDb(), QStringLiteral("SELECT date FROM \"%1\" ORDER BY rowid").arg(today));
    ASSERT_GE(stamps.size(), 4);
    EXPECT_EQ(stamps.size(), rowsWritten) << "a row lost or written twice while the viewer worked";
    for (qsizetype i = 1; i < stamps.size(); ++i) {
        EXPECT_LE(korva::fromDbText(stamps[i - 1]), korva::fromDbText(stamps[i]))
            << "row " << i << ": " << stamps[i].toStdString() << " after " << stamps[i - 1].toStdString();
    }
}
