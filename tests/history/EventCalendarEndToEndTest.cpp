// The event-log calendar over the event log the real monitor wrote: Korva
// in a temporary program folder against upssim, the mains failing and
// coming back, then the calendar in this process on that folder's Event.db.
#include "../core/EventsFixture.h"
#include "TestProgram.h"
#include "UpsSimProcess.h"

#include "history/EventCell.h"
#include "history/Form6.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/ProgramFolder.h"
#include "platform/forms/FormRegistry.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <gtest/gtest.h>

using korva::testing::TestProgram;
using korva::testing::UpsSimProcess;

namespace {

constexpr int Port = 5;

// The types whose pictures today's cell shows (a place shows a type when it
// is not in the cell's back colour).
QList<int> todaysTypes(const Form6 &calendar)
{
    const int today = korva::Clock::today().day();
    int cell = 0;
    while (calendar.DayOfCell[size_t(cell)] != today)
        ++cell;
    const QImage image = calendar.Picture1(cell)->Image();
    const QColor back = calendar.Picture1(cell)->BackColor();
    QList<int> types;
    for (int k = 0; k < EventMonth::Types; ++k) {
        const QPointF at = EventCell::iconPlace(k, image.width(), calendar.IconSize);
        const int middle = calendar.IconSize / 2;
        if (image.pixelColor(int(at.x()) + middle, int(at.y()) + middle) != back)
            types << k + 1;
    }
    return types;
}

} // namespace

TEST(EventCalendarEndToEnd, TodayShowsTheEventsTheMonitorLogged)
{
    UpsSimProcess sim;
    ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
    TestProgram program;
    program.mapPort(Port, sim.devicePath());
    program.writeConfig(false, Port);
    QDir().mkpath(program.path(QStringLiteral("Image")));
    const QDir painted(QStringLiteral(KORVA_PROGRAM_DIR "/Image"));
    for (const QString &name : painted.entryList({QStringLiteral("EventPic*")}, QDir::Files))
        QFile::copy(painted.filePath(name), program.path(QStringLiteral("Image/") + name));

    QProcess korva;
    ASSERT_TRUE(program.start(korva, QStringLiteral("Korva")));
    ASSERT_TRUE(waitFor([&] { return program.eventTypes().contains(3); })) << "no link to upssim";
    ASSERT_EQ(sim.control(QStringLiteral("mains fail")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([&] { return program.eventTypes().contains(6); }));
    ASSERT_EQ(sim.control(QStringLiteral("mains ok")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([&] { return program.eventTypes().contains(8); }));

    korva::MsgBoxRecorder boxes;
    korva::ProgramFolder::setPath(program.folder());
    Form6 &calendar = korva::form<Form6>();
    calendar.Show();
    EXPECT_EQ(todaysTypes(calendar), (QList<int>{1, 3, 6, 8}));

    // While the window is open the monitor ends; the month read again shows
    // its end too.
    EXPECT_EQ(TestProgram::terminate(korva), 0);
    calendar.reloadmon();
    calendar.renewdatetable(calendar.ShowYear, calendar.ShowMonth, Form6::NoCell);
    EXPECT_EQ(todaysTypes(calendar), (QList<int>{1, 2, 3, 6, 8}));
    EXPECT_TRUE(boxes.entries().isEmpty());

    korva::forms().reset();
    korva::ProgramFolder::setPath(QString());
    sim.stop();
}
