// The serial poll cycle driven tick by tick against a pseudo-terminal that
// the test answers as the UPS.

#include "PtyPair.h"

#include "core/DataCenterReadings.h"
#include "core/MessageHistory.h"
#include "core/PollCycle.h"
#include "core/Settings.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "platform/PrintableLine.h"
#include "platform/StandardError.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <functional>

#include <fcntl.h>
#include <gtest/gtest.h>

using namespace DataCenter;

namespace {

const QByteArray StatusReply = "(230.0 000.0 230.0 025 50.0 2.27 25.0 00001001\r";
// The UPS holds a shutdown (status bit 1), its output still on; and its
// output off.
const QByteArray HeldReply = "(230.0 000.0 230.0 025 50.0 2.27 25.0 00001011\r";
const QByteArray OffReply = "(230.0 000.0 000.0 000 50.0 2.27 25.0 00001011\r";
const QByteArray RatingReply = "#220.0 003 12.00 50.0\r";
const QByteArray InfoReply = "#ACME POWER      MODEL-1000 V2.1      \r";
// Never part of a command.
constexpr char Marker = '~';

class PollCycleTest : public ::testing::Test
{
protected:
    static constexpr int Port = 5;

    void SetUp() override
    {
        ASSERT_TRUE(ups.isValid());
        folder.mapPort(Port, ups.slavePath());
        UPSReadings = UPSReadingsRecord{};
        settings().Celsius = true;
        korva::ErrorList::instance().clear();
        MessageHistory::instance().clear();
        cycle.MSComm1.setCommPort(Port);
        cycle.ConnectType = PollCycle::SerialLinkType;
        cycle.ConnectPort = Port;
    }

    // A send tick; returns what reached the UPS. A marker written through
    // the same port after the tick tells when all the tick wrote has come
    // through, however slowly a loaded machine passes it on.
    QByteArray sendTick()
    {
        EXPECT_FALSE(cycle.TickPhase) << "a send tick was due";
        cycle.tick();
        if (!cycle.MSComm1.output(QString(QLatin1Char(Marker))))
            return ups.received(0);   // the port is closed: the tick wrote nothing either
        return ups.receivedUntil(Marker);
    }

    // A receive tick, once the whole reply (when not empty) the UPS side
    // sent is there to read on the program's port (when open).
    void receiveTick(const QByteArray &reply = QByteArray())
    {
        EXPECT_TRUE(cycle.TickPhase) << "a receive tick was due";
        if (!reply.isEmpty()) {
            ups.send(reply);
            if (cycle.MSComm1.portOpen()) {
                EXPECT_TRUE(waitForInput(cycle.MSComm1, reply.size()));
            }
        }
        cycle.tick();
    }

    void link()
    {
        ASSERT_EQ(sendTick(), "Q1\r");
        receiveTick(StatusReply);
        ASSERT_EQ(GetLinkOK(), True);
    }

    // Linked with rating and identity known.
    void linkFully()
    {
        link();
        const QByteArray script[][2] = {
            {"Q1\r", StatusReply}, {"F\r", RatingReply}, {"Q1\r", StatusReply}, {"I\r", InfoReply}};
        for (const auto &step : script) {
            ASSERT_EQ(sendTick(), step[0]);
            receiveTick(step[1]);
        }
        ASSERT_EQ(cycle.PollPhase, 0);
    }

    // The UPS falls silent: ticks go on without a reply until the link is
    // lost; `beforeLoss` runs after the last command step before that.
    void silenceUntilLoss(const std::function<void()> &beforeLoss)
    {
        for (int tick = 0; GetLinkOK() == True && tick < 10; ++tick) {
            sendTick();
            // The receive step after this one declares the link lost.
            if (cycle.MissCount == PollCycle::SerialMissLimit)
                beforeLoss();
            receiveTick();
        }
        ASSERT_EQ(GetLinkOK(), False);
    }

    // The UPS answers again, every status query with `reply`: the commands
    // written in the next five command steps (queries left out).
    QList<QByteArray> commandsAfterTheLinkReturns(const QByteArray &reply)
    {
        QList<QByteArray> written;
        for (int steps = 0; steps < 16; ++steps) {
            const QByteArray got = sendTick();
            if (got == "Q1\r")
                receiveTick(reply);
            else if (got == "F\r")
                receiveTick(RatingReply);
            else if (got == "I\r")
                receiveTick(InfoReply);
            else {
                if (!got.isEmpty())
                    written << got.chopped(1);
                receiveTick();
            }
        }
        return written;
    }

    // The error lines of the link (the event routines may add their own).
    QStringList errors() const { return korva::ErrorList::instance().lines().filter(QStringLiteral("(error ")); }

    TempProgramFolder folder;
    PtyPair ups;
    PollCycle cycle;
};

TEST_F(PollCycleTest, UnlinkedItQueriesStatusEverySecondAndLinksOnAReply)
{
    for (int second = 0; second < 3; ++second) {
        EXPECT_EQ(sendTick(), "Q1\r");
        receiveTick();
        EXPECT_EQ(cycle.LinkFlag, 0);
        EXPECT_EQ(cycle.MissCount, 0);
        EXPECT_EQ(cycle.PollPhase, 0);
    }
    EXPECT_EQ(sendTick(), "Q1\r");
    receiveTick(StatusReply);
    EXPECT_EQ(cycle.LinkFlag, 1);
    EXPECT_EQ(GetLinkOK(), True);
    EXPECT_FLOAT_EQ(GetInputVolt(), 230.0f);
    EXPECT_EQ(GetLoadPercent(), 25);
    EXPECT_TRUE(errors().isEmpty());
    // No program the monitor starts inherits the link port.
    EXPECT_TRUE(fcntl(cycle.MSComm1.handle(), F_GETFD) & FD_CLOEXEC);
}

TEST_F(PollCycleTest, LinkedItAltersStatusAndCommandStepsUntilRatingAndIdentityArrive)
{
    link();
    struct Row { QByteArray sent; QByteArray reply; int missCount; };
    const Row rows[] = {
        {"Q1\r", StatusReply, 0},
        {"F\r", "", 1},           // no rating reply yet: asked again
        {"Q1\r", StatusReply, 0},
        {"F\r", RatingReply, 1},  // only a status reply counts as the UPS answering
        {"Q1\r", StatusReply, 0},
        {"I\r", "", 1},
        {"Q1\r", StatusReply, 0},
        {"I\r", InfoReply, 1},
        {"Q1\r", StatusReply, 0},
        {"", "", 1},              // nothing left to ask
        {"Q1\r", StatusReply, 0},
        {"", "", 1},
    };
    int second = 0;
    for (const Row &row : rows) {
        EXPECT_EQ(sendTick(), row.sent) << "second " << second;
        receiveTick(row.reply);
        EXPECT_EQ(cycle.MissCount, row.missCount) << "second " << second;
        ++second;
    }
    EXPECT_FLOAT_EQ(GetRatingVolt(), 220.0f);
    EXPECT_EQ(GetUPSCompany(), QStringLiteral("ACME POWER"));
    EXPECT_EQ(GetHasLoad(), True);
    EXPECT_EQ(GetLinkOK(), True);
}

TEST_F(PollCycleTest, SilentUpsLosesTheLinkAtTheFourthSilentReceiveStepAndComesBack)
{
    linkFully();
    ASSERT_EQ(sendTick(), "Q1\r");
    receiveTick(StatusReply);                // the last line

    const int expectedMiss[] = {1, 2, 3};
    for (int miss : expectedMiss) {
        sendTick();
        receiveTick();
        EXPECT_EQ(cycle.MissCount, miss);
        EXPECT_EQ(GetLinkOK(), True);
    }
    sendTick();
    receiveTick();                           // 4 s after the last line
    EXPECT_EQ(GetLinkOK(), False);
    EXPECT_EQ(cycle.LinkFlag, 0);
    EXPECT_EQ(cycle.MissCount, 0);
    EXPECT_EQ(GetUPSState(), StateNoLink);
    // Measured, rated and identity values are cleared; status flags stay.
    EXPECT_EQ(GetInputVolt(), 0.0f);
    EXPECT_EQ(GetRatingVolt(), 0.0f);
    EXPECT_TRUE(GetUPSCompany().isEmpty());
    EXPECT_EQ(GetStandbyType(), True);

    // The UPS speaks again: link, then rating and identity are asked again
    // (the alternation goes on where it stood, here at a command step).
    EXPECT_EQ(sendTick(), "Q1\r");
    receiveTick(StatusReply);
    EXPECT_EQ(GetLinkOK(), True);
    EXPECT_EQ(sendTick(), "F\r");
    receiveTick(RatingReply);
    EXPECT_EQ(sendTick(), "Q1\r");
    receiveTick(StatusReply);
    EXPECT_EQ(sendTick(), "I\r");
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(PollCycleTest, ReplySplitAtABlankOverTwoTicksIsPutTogether)
{
    link();
    cycle.UserCommand.clear();
    UPSReadings.InputVolt = 0;
    const QByteArray first = StatusReply.left(19);   // ends with the blank after the output voltage
    ASSERT_TRUE(first.endsWith(' '));
    EXPECT_EQ(sendTick(), "Q1\r");
    receiveTick(first);
    EXPECT_EQ(cycle.MissCount, 1);
    EXPECT_EQ(GetInputVolt(), 0.0f);
    sendTick();
    receiveTick(StatusReply.mid(19));
    EXPECT_EQ(cycle.MissCount, 0);
    EXPECT_FLOAT_EQ(GetInputVolt(), 230.0f);
    EXPECT_EQ(GetLoadPercent(), 25);
}

TEST_F(PollCycleTest, EveryCompleteLineOfATickIsTakenInOrder)
{
    // An echo of the query in front of the reply (a UPS or adapter that
    // echoes) links all the same, and the reply behind it is read.
    EXPECT_EQ(sendTick(), "Q1\r");
    receiveTick("Q1\r" + StatusReply);
    EXPECT_EQ(GetLinkOK(), True);
    EXPECT_FLOAT_EQ(GetInputVolt(), 230.0f);

    // Lines ended by CR LF, an echo, a status and a rating reply in one tick,
    // and the start of the next line kept for the next tick.
    QByteArray status = StatusReply;
    status.replace(1, 5, "199.0");
    EXPECT_EQ(sendTick(), "Q1\r");
    receiveTick("Q1\r\n" + status.chopped(1) + "\r\n" + RatingReply + "(23");
    EXPECT_FLOAT_EQ(GetInputVolt(), 199.0f);
    EXPECT_FLOAT_EQ(GetRatingVolt(), 220.0f);
    EXPECT_EQ(cycle.MissCount, 0);
    EXPECT_EQ(cycle.RxBuffer, QStringLiteral("(23"));
}

TEST_F(PollCycleTest, OnlyRepliesOfTheProtocolLinkAndKeepTheLink)
{
    // Noise, a status line a character short or long, an echo: no link.
    const QByteArray noise[] = {"garbage\r", StatusReply.mid(1), " (" + StatusReply.mid(1, 45) + "0\r", "Q1\r"};
    for (const QByteArray &line : noise) {
        sendTick();
        receiveTick(line);
        EXPECT_EQ(GetLinkOK(), False) << line.constData();
        EXPECT_EQ(GetInputVolt(), 0.0f) << line.constData();
    }
    linkFully();
    ASSERT_EQ(sendTick(), "Q1\r");
    receiveTick(StatusReply);                // the last status reply
    // A UPS that answers only with lines nothing accepts is lost like a
    // silent one: at the fourth such receive step.
    int lostAt = 0;
    for (int second = 1; second <= 6 && !lostAt; ++second) {
        sendTick();
        receiveTick("\x95\x13garbage of a reply's length\r");
        if (GetLinkOK() == False)
            lostAt = second;
    }
    EXPECT_EQ(lostAt, 4);
    EXPECT_EQ(GetUPSState(), StateNoLink);
    EXPECT_EQ(GetRatingVolt(), 0.0f);
}

// A status reply damaged on its way (a letter in a field, a status bit
// other than 0 or 1, a NUL inside) is a miss like no reply: no reading, no
// link while there is none, and four in a row lose the link as silence
// does. The last whole reading stays, and each damaged reply is said.
TEST_F(PollCycleTest, ADamagedStatusReplyIsAMissNeverAReadingNorALink)
{
    QByteArray withNul = StatusReply;
    withNul[30] = '\0';
    // Each would read as a power failure with the output off.
    const QByteArray damaged[] = {
        "(000.0 000.0 0x0.0 025 50.0 2.27 25.0 10000001\r",
        "(000.0 000.0 000.0 025 50.0 2.27 25.0 10002001\r",
        "(" + QByteArray(45, 'x') + "\r",
        withNul,
    };
    const auto saidDamaged = [] {
        return korva::ErrorList::instance().lines().filter(QStringLiteral(": a damaged reply was dropped")).size();
    };
    for (const QByteArray &line : damaged) {
        sendTick();
        receiveTick(line);
        EXPECT_EQ(GetLinkOK(), False) << line.toStdString();
    }
    EXPECT_EQ(saidDamaged(), 4);

    linkFully();
    QByteArray last = StatusReply;
    last.replace(1, 5, "231.0");
    ASSERT_EQ(sendTick(), "Q1\r");
    receiveTick(last);
    int lostAt = 0;
    for (int second = 1; second <= 6 && !lostAt; ++second) {
        sendTick();
        receiveTick(damaged[(second - 1) % std::size(damaged)]);
        if (GetLinkOK() == False) {
            lostAt = second;
        } else {
            EXPECT_FLOAT_EQ(GetInputVolt(), 231.0f) << "second " << second;
            EXPECT_FLOAT_EQ(GetOutputVolt(), 230.0f) << "second " << second;
            EXPECT_EQ(GetUtilityFail(), False) << "second " << second;
            EXPECT_EQ(cycle.MissCount, second) << "second " << second;
        }
    }
    EXPECT_EQ(lostAt, 4);
    EXPECT_EQ(saidDamaged(), 8);

    // A lost link is not brought back by one; a whole reply brings it.
    for (const QByteArray &line : damaged) {
        sendTick();
        receiveTick(line);
        EXPECT_EQ(GetLinkOK(), False) << line.toStdString();
    }
    sendTick();
    receiveTick(StatusReply);
    EXPECT_EQ(GetLinkOK(), True);
}

// On a healthy link the misses run 1, 0, 1, 0: one damaged status reply
// among good ones costs at most its own reading, never the link, and never
// the good reply after it.
TEST_F(PollCycleTest, OneDamagedStatusReplyNeverLosesTheLink)
{
    QByteArray next = StatusReply;
    next.replace(1, 5, "199.0");
    struct Case {
        const char *name;
        QByteArray atStatusStep;        // what the damaged query brings
        QByteArray atNextStatusStep;    // what the next query's receive step finds
    };
    const Case cases[] = {
        {"first half, no CR", StatusReply.left(23), next},
        {"noise in front", "\x95%&*~" + StatusReply, next},
        {"45 characters", StatusReply.left(44) + "\r", next},
        {"junk of a reply's length", QByteArray(46, '%') + "\r", next},
        {"split by a pause of two receive steps", StatusReply.left(23), StatusReply.mid(23) + next},
    };
    linkFully();
    for (const Case &c : cases) {
        UPSReadings.InputVolt = 0;
        EXPECT_EQ(sendTick(), "Q1\r") << c.name;
        receiveTick(StatusReply);
        sendTick();
        receiveTick();
        EXPECT_EQ(sendTick(), "Q1\r") << c.name;
        receiveTick(c.atStatusStep);
        sendTick();
        receiveTick();
        EXPECT_EQ(sendTick(), "Q1\r") << c.name;
        receiveTick(c.atNextStatusStep);
        EXPECT_EQ(GetLinkOK(), True) << c.name;
        EXPECT_FLOAT_EQ(GetInputVolt(), 199.0f) << c.name;
        EXPECT_EQ(GetRatingVolt(), 220.0f) << c.name << ": the readings were cleared by a link loss";
        EXPECT_EQ(cycle.MissCount, 0) << c.name;
        EXPECT_TRUE(cycle.RxBuffer.isEmpty()) << c.name;
        sendTick();
        receiveTick();
    }
}

// While the identity is empty the information query goes out at every
// command step; a UPS that answers it but no longer its status is lost all
// the same, at the fourth receive step without a status reply, so that a
// power failure in its status cannot go unseen.
TEST_F(PollCycleTest, InformationRepliesDoNotKeepALinkWhoseStatusIsUnanswered)
{
    const QByteArray blankInfo = "#" + QByteArray(InfoReply.size() - 2, ' ') + "\r";
    link();                                  // the last status reply
    int lostAt = 0;
    QByteArray answered;
    for (int step = 1; step <= 8 && !lostAt; ++step) {
        const QByteArray query = sendTick();
        if (query == "F\r")
            receiveTick(RatingReply);
        else if (query == "I\r")
            receiveTick(blankInfo);
        else
            receiveTick();
        if (query != "Q1\r")
            answered += query;
        if (GetLinkOK() == False)
            lostAt = step;
    }
    EXPECT_EQ(lostAt, 4);
    EXPECT_EQ(answered, "F\rI\r") << "the UPS answered every query but the status";
    EXPECT_EQ(GetUPSState(), StateNoLink);
}

// A command is sent only over a link: one written while there is none, or
// still waiting when the link is lost, is dropped and said, and never sent
// when the link returns. Over a link it goes out at the command step,
// trimmed.
TEST_F(PollCycleTest, CommandsAreSentOverALinkAndNeverKeptForOneThatReturns)
{
    const auto said = [](const char *command) {
        return korva::ErrorList::instance().lines().filter(QStringLiteral("%1 was not sent").arg(QLatin1String(command)))
                   .size() == 1
               && MessageHistory::instance().lines().value(MessageHistory::instance().visibleIndex()).endsWith(
                   QLatin1String(command));
    };
    cycle.UserCommand = QStringLiteral("TL");
    EXPECT_EQ(sendTick(), "Q1\r");
    receiveTick();
    EXPECT_EQ(sendTick(), "Q1\r");
    receiveTick(StatusReply);
    EXPECT_TRUE(cycle.UserCommand.isEmpty());
    EXPECT_TRUE(said("TL"));
    EXPECT_EQ(sendTick(), "Q1\r");
    receiveTick(StatusReply);
    EXPECT_EQ(sendTick(), "F\r") << "the command written without a link is not sent";
    receiveTick(RatingReply);

    EXPECT_EQ(sendTick(), "Q1\r");
    receiveTick(StatusReply);
    cycle.UserCommand = QStringLiteral("  T  ");
    EXPECT_EQ(sendTick(), "T\r");            // before the information query
    EXPECT_TRUE(cycle.UserCommand.isEmpty());
    receiveTick();

    // The UPS falls silent; a command arrives after the last command step
    // before the loss.
    EXPECT_EQ(sendTick(), "Q1\r");
    receiveTick();
    EXPECT_EQ(sendTick(), "I\r");
    receiveTick();
    EXPECT_EQ(sendTick(), "Q1\r");
    cycle.UserCommand = QStringLiteral("T10");
    receiveTick();
    EXPECT_EQ(GetLinkOK(), False);
    EXPECT_TRUE(cycle.UserCommand.isEmpty());
    EXPECT_TRUE(said("T10"));
    EXPECT_EQ(sendTick(), "Q1\r");
    receiveTick(StatusReply);
    EXPECT_EQ(GetLinkOK(), True);
    EXPECT_EQ(sendTick(), "F\r") << "nothing waits for the link that returned";
}

// A shutdown or a cancel has reached the UPS only once the UPS answers a
// status query written after it; a link lost before that keeps it (and
// what waits behind it that is kept too) and says so; when the link
// returns, the UPS's word decides. A test behind it is dropped with the
// link, as ever; a later test never takes a shutdown's or a cancel's place.
TEST_F(PollCycleTest, ShutdownsAndCancelsArriveOrWaitForTheLink)
{
    QList<std::pair<QString, bool>> arrived;
    SetUserCommandSettledListener([&](const CommandSlot::Settled &s) {
        if (s.fate == CommandSlot::Fate::Arrived)
            arrived.append({s.text, s.late});
    });
    linkFully();
    CommandSlot &slot = cycle.UserCommand;
    slot = QStringLiteral("S05");
    EXPECT_EQ(slot.give(QStringLiteral("T")).placed, CommandSlot::Placed::Behind);
    EXPECT_EQ(slot.give(QStringLiteral("Q")).placed, CommandSlot::Placed::Replaced);
    EXPECT_EQ(sendTick(), "Q1\r");
    receiveTick(StatusReply);
    EXPECT_EQ(sendTick(), "S05\r");
    receiveTick();
    EXPECT_TRUE(arrived.isEmpty()) << "written, not answered yet";
    EXPECT_EQ(sendTick(), "Q1\r");
    receiveTick(HeldReply);
    EXPECT_EQ(arrived, (QList<std::pair<QString, bool>>{{"S05", false}}));
    EXPECT_EQ(sendTick(), "Q\r");
    receiveTick();

    // The cancel goes out while the UPS has fallen silent; a test waits
    // behind it when the link is lost.
    slot = QStringLiteral("C");
    EXPECT_EQ(sendTick(), "Q1\r");
    receiveTick();
    EXPECT_EQ(sendTick(), "C\r");
    slot = QStringLiteral("T");
    receiveTick();
    EXPECT_EQ(sendTick(), "Q1\r");
    receiveTick();
    ASSERT_EQ(GetLinkOK(), False);
    EXPECT_EQ(slot.unsettled().size(), 1) << "the cancel waits for the UPS's word";
    EXPECT_FALSE(slot.readyToWrite());
    EXPECT_EQ(korva::ErrorList::instance().lines().filter(QStringLiteral("T was not sent")).size(), 1);
    EXPECT_EQ(korva::ErrorList::instance().lines().filter(QStringLiteral("may not have the cancel C")).size(), 1);
    EXPECT_EQ(sendTick(), "Q1\r");
    receiveTick();
    EXPECT_EQ(sendTick(), "Q1\r");
    receiveTick(HeldReply);
    ASSERT_EQ(GetLinkOK(), True);
    EXPECT_EQ(sendTick(), "C\r") << "the UPS still holds its shutdown: the cancel goes out again";
    receiveTick();
    EXPECT_EQ(sendTick(), "Q1\r");
    receiveTick(StatusReply);
    EXPECT_EQ(arrived, (QList<std::pair<QString, bool>>{{"S05", false}, {"Q", false}, {"C", true}}));
    EXPECT_TRUE(slot.isEmpty());
    EXPECT_EQ(sendTick(), "F\r") << "nothing more waits; the rating is asked for again";
    SetUserCommandSettledListener(nullptr);
}

// The link lost at each moment of a UPS shutdown and its cancel, and the
// UPS's first status reply after it returns: what goes out then, and what
// becomes of each command. A shutdown the UPS holds is not sent again, one
// it does not hold goes out while its output is on, but not past its time
// at the UPS (the UPS may have switched off and back on unseen); a cancel
// goes out whenever the output is on, whether the UPS reports a shutdown or
// not (many never report bit 1), but never to a UPS whose output is off
// (it waits while the UPS's time has not come) nor past the UPS's time;
// the countdown's "C" gives way to its shutdown command behind it.
TEST_F(PollCycleTest, TheUpsFirstWordAfterTheLinkReturnsDecides)
{
    CommandSlot &slot = cycle.UserCommand;
    const auto give = [&](const QList<const char *> &commands) {
        for (const char *command : commands)
            slot.give(QString::fromLatin1(command), GetLinkOK() == False);
    };
    struct Moment {
        const char *name;
        QList<const char *> answered;         // given, written and answered before the UPS falls silent
        QList<const char *> intoSilence;      // given as it falls silent: written while the link is still up
        QList<const char *> beforeLoss;       // given after the last command step before the link is lost
        QList<const char *> withoutLink;      // given once the link is lost
        bool pastItsTime = false;             // the link returns after the UPS's time for the S
    };
    const Moment moments[] = {
        {"before the C was written", {}, {}, {"C", "S01R0001"}, {}},
        {"between the C and the S", {}, {"C"}, {"S01R0001"}, {}},
        {"after the S was written", {"C"}, {"S01R0001"}, {}, {}},
        {"after the S was answered", {"C", "S01R0001"}, {}, {}, {}},
        {"after a cancel was written", {"C", "S01R0001"}, {"C"}, {}, {}},
        {"a cancel given without a link", {"C", "S01R0001"}, {}, {}, {"C"}},
        {"after the S was written, past its time", {"C"}, {"S01R0001"}, {}, {}, true},
        {"a cancel given without a link, past the S's time", {"C", "S01R0001"}, {}, {}, {"C"}, true},
    };
    const struct {
        const char *word;
        QByteArray reply;
    } words[] = {{"output on, shutdown held", HeldReply},
                 {"output on, none held (or a UPS that never reports bit 1)", StatusReply},
                 {"output off", OffReply}};
    // What goes out after the link returns, and the last fate of each
    // command given from the loss on, per moment and word; `waits`: a
    // cancel kept back, the output off before the UPS's time for the
    // shutdown it holds (it goes once the output is heard on).
    const struct {
        QList<QByteArray> written;
        QString fates;
        bool waits = false;
    } expected[8][3] = {
        // A UPS that keeps reporting its shutdown after a cancel has not
        // taken it: the cancel goes out three times, then counts as refused,
        // and no shutdown goes on top of the one it holds.
        {{{"C", "C", "C"}, "C Refused, S01R0001 TooLate"}, {{"C", "S01R0001"}, "C Arrived, S01R0001 Arrived"}, {{}, "C UpsOff, S01R0001 UpsOff"}},
        {{{"S01R0001"}, "C Dropped, S01R0001 Arrived"}, {{"S01R0001"}, "C Dropped, S01R0001 Arrived"}, {{}, "C Dropped, S01R0001 UpsOff"}},
        {{{}, "S01R0001 Arrived"}, {{"C", "S01R0001"}, "C Arrived, S01R0001 Arrived"}, {{}, "S01R0001 UpsOff"}},
        {{{}, ""}, {{}, ""}, {{}, ""}},
        {{{"C", "C", "C"}, "C Refused"}, {{"C"}, "C Arrived"}, {{}, "", true}},
        {{{"C", "C", "C"}, "C Refused"}, {{"C"}, "C Arrived"}, {{}, "", true}},
        {{{}, "S01R0001 Arrived"}, {{}, "S01R0001 TimeRanOut"}, {{}, "S01R0001 UpsOff"}},
        // Past the UPS's time a cancel would switch an output off by it back
        // on: too late while the UPS still holds it.
        {{{}, "C TooLate"}, {{"C"}, "C Arrived"}, {{}, "C UpsOff"}},
    };
    const QStringList fateNames = {"InLine", "AwaitingLink", "Arrived", "UpsOff", "TimeRanOut", "TooLate", "Refused", "Dropped"};
    QMap<QString, QString> fates;
    bool recording = false;
    SetUserCommandSettledListener([&](const CommandSlot::Settled &s) {
        if (recording)
            fates[s.text] = fateNames.at(int(s.fate));
    });
    for (int m = 0; m < 8; ++m) {
        for (int w = 0; w < 3; ++w) {
            SCOPED_TRACE(testing::Message() << moments[m].name << ", then " << words[w].word);
            cycle.UserCommand = CommandSlot();
            cycle.ShutdownClock = UpsClock();
            cycle.LinkFlag = 0;
            SetLinkOK(False);
            cycle.PollPhase = 0;
            cycle.MissCount = 0;
            UPSReadings = UPSReadingsRecord{};
            ASSERT_NO_FATAL_FAILURE(linkFully());
            QByteArray previous;
            for (const char *command : moments[m].answered) {
                slot = QString::fromLatin1(command);
                EXPECT_EQ(sendTick(), "Q1\r");
                // Bit 1 is gone once the UPS took a cancel.
                receiveTick(previous == "C" ? StatusReply : HeldReply);
                EXPECT_EQ(sendTick(), QByteArray(command) + '\r');
                receiveTick();
                previous = command;
            }
            EXPECT_EQ(sendTick(), "Q1\r");
            receiveTick(previous == "C" ? StatusReply : HeldReply);
            ASSERT_TRUE(slot.isEmpty());
            give(moments[m].intoSilence);
            recording = true;
            fates.clear();
            silenceUntilLoss([&] { give(moments[m].beforeLoss); });
            give(moments[m].withoutLink);
            if (moments[m].pastItsTime)
                korva::Clock::advance(61'000);
            EXPECT_EQ(commandsAfterTheLinkReturns(words[w].reply), expected[m][w].written);
            QStringList got;
            for (auto it = fates.cbegin(); it != fates.cend(); ++it)
                got << it.key() + QLatin1Char(' ') + it.value();
            EXPECT_EQ(got.join(QStringLiteral(", ")), expected[m][w].fates);
            EXPECT_EQ(slot.isEmpty(), !expected[m][w].waits);
            EXPECT_EQ(slot.text(), expected[m][w].waits ? QStringLiteral("C") : QString());
            recording = false;
        }
    }
    SetUserCommandSettledListener(nullptr);
    korva::Clock::useSystem();
}

// Commands held in the slot (the scheduled minutes a late tick caught up)
// go out first, one command step each; a write replaces only what is not
// held, and once the hold is released, all that waits.
TEST_F(PollCycleTest, HeldCommandsGoOutFirstOneCommandStepEach)
{
    linkFully();
    CommandSlot &slot = cycle.UserCommand;
    slot = QStringLiteral("T");
    slot.holdWaiting();
    slot = QStringLiteral("TL");
    slot = QStringLiteral("CT");
    slot.holdWaiting();
    slot = QStringLiteral("X");   // outside the grammar: dropped at its turn
    slot.holdWaiting();
    slot = QStringLiteral("C");
    for (const char *expected : {"T\r", "CT\r", "", "C\r"}) {
        EXPECT_EQ(sendTick(), "Q1\r");
        receiveTick(StatusReply);
        EXPECT_EQ(sendTick(), expected);
        receiveTick();
    }
    EXPECT_TRUE(slot.isEmpty());

    slot = QStringLiteral("T");
    slot.holdWaiting();
    slot.releaseHeld();
    slot = QStringLiteral("TL");
    EXPECT_EQ(sendTick(), "Q1\r");
    receiveTick(StatusReply);
    EXPECT_EQ(sendTick(), "TL\r");
    EXPECT_TRUE(slot.isEmpty());
}

TEST_F(PollCycleTest, TextsOutsideTheCommandGrammarNeverReachTheUps)
{
    linkFully();
    const char *texts[] = {"T5\rS01", "S120", "S05R0010\rC", "X", "q"};
    for (const char *text : texts) {
        korva::ErrorList::instance().clear();
        EXPECT_EQ(sendTick(), "Q1\r");
        receiveTick(StatusReply);
        cycle.UserCommand = QString::fromLatin1(text);
        EXPECT_EQ(sendTick(), "") << text;
        EXPECT_TRUE(cycle.UserCommand.isEmpty()) << text;
        EXPECT_EQ(cycle.PollPhase, 0);
        ASSERT_EQ(errors().size(), 1) << text;
        const QString command = korva::printableLine(QString::fromLatin1(text));
        EXPECT_TRUE(errors().first().endsWith(QStringLiteral("COM5 (%1): cannot send %2: not a command of the protocol (error 5)")
                                                   .arg(ups.slavePath(), command)))
            << errors().first().toStdString();
        receiveTick();
    }
    EXPECT_EQ(sendTick(), "Q1\r");
    receiveTick(StatusReply);
    cycle.UserCommand = QStringLiteral("S05R0010");
    EXPECT_EQ(sendTick(), "S05R0010\r");
}

TEST_F(PollCycleTest, ALostPortCountsAsSilenceSoTheLinkIsLost)
{
    linkFully();
    ASSERT_EQ(sendTick(), "Q1\r");
    receiveTick(StatusReply);
    ups.hangUp();        // the adapter is gone: reopening fails too
    int lostAt = 0;
    for (int second = 1; second <= 6 && !lostAt; ++second) {
        sendTick();
        receiveTick();
        if (GetLinkOK() == False)
            lostAt = second;
    }
    EXPECT_EQ(lostAt, 4);
    EXPECT_EQ(GetRatingVolt(), 0.0f);
    // Why the port is not open is said by the step that tried to open it.
    EXPECT_FALSE(errors().filter(QStringLiteral(": cannot open: No such file or directory (error 8002)")).isEmpty())
        << errors().join(u'\n').toStdString();
    EXPECT_EQ(errors().filter(QStringLiteral("cannot receive")), QStringList{}) << errors().join(u'\n').toStdString();
}

TEST_F(PollCycleTest, APortClosedWhileLinkedIsReopenedByTheSendStep)
{
    linkFully();
    cycle.MSComm1.setPortOpen(false);
    EXPECT_EQ(sendTick(), "Q1\r");
    EXPECT_TRUE(cycle.MSComm1.portOpen());
    receiveTick(StatusReply);
    EXPECT_EQ(cycle.MissCount, 0);
    EXPECT_EQ(GetLinkOK(), True);
}

TEST_F(PollCycleTest, ReceiveBufferKeepsAtMost1024Characters)
{
    link();
    sendTick();
    receiveTick(QByteArray(3000, 'x'));
    EXPECT_EQ(cycle.RxBuffer.size(), PollCycle::RxBufferLimit);
    EXPECT_EQ(GetLinkOK(), True);
}

// A port whose device is missing adds its line every second. It names the
// port as the user chose it and its device, what failed and the system's
// reason, in English whatever the language; standard error and the message
// line get it once per streak. When the reason changes (a file turns up
// where the device should be), the new line is said once more, and no more
// often. When the port opens at last, its streaks end at once, each said
// with how often it came.
TEST_F(PollCycleTest, APortThatCannotBeOpenedIsSaidOncePerStreakUntilItOpens)
{
    QStringList said;
    korva::StandardError::setSink([&](const QString &line) { said << line; });
    const QString device = folder.filePath(QStringLiteral("no-such-port"));
    folder.mapPort(6, device);
    cycle.MSComm1.setPortOpen(false);
    cycle.MSComm1.setCommPort(6);
    const QString port = QStringLiteral("COM6 (%1): ").arg(device);
    const QString missing = port + QStringLiteral("cannot open: No such file or directory (error 8002)");
    const auto messageLine = [] { return MessageHistory::instance().lines().filter(QStringLiteral("COM6 (")); };
    for (int second = 0; second < 3; ++second) {
        EXPECT_EQ(sendTick(), "");
        receiveTick();
    }
    EXPECT_EQ(errors().filter(missing).size(), 3) << errors().join(u'\n').toStdString();
    EXPECT_EQ(errors().size(), 3) << "only the open failure is said: " << errors().join(u'\n').toStdString();
    EXPECT_EQ(said, QStringList{korva::StandardError::named(missing)});
    ASSERT_EQ(messageLine().size(), 1);
    EXPECT_TRUE(messageLine().first().endsWith(QStringLiteral("  ") + missing)) << messageLine().first().toStdString();

    QFile notATerminal(device);
    ASSERT_TRUE(notATerminal.open(QIODevice::WriteOnly));
    for (int second = 0; second < 3; ++second) {
        EXPECT_EQ(sendTick(), "");
        receiveTick();
    }
    const QStringList opened = errors().filter(port + QStringLiteral("cannot open: ")).filter(QStringLiteral("(error 8010)"));
    EXPECT_EQ(opened.size(), 3) << errors().join(u'\n').toStdString();
    ASSERT_EQ(said.size(), 2) << said.join(u'\n').toStdString();
    EXPECT_TRUE(opened.first().endsWith(said.last().mid(said.last().indexOf(port))));
    EXPECT_EQ(messageLine().size(), 2);
    EXPECT_EQ(GetLinkOK(), False);
    for (const QString &line : korva::ErrorList::instance().lines())
        EXPECT_FALSE(line.contains(QRegularExpression(QStringLiteral("\\p{Han}")))) << line.toStdString();

    // The device is there: the port opens, and both streaks end now.
    ASSERT_TRUE(QFile::remove(device));
    ASSERT_TRUE(QFile::link(ups.slavePath(), device));
    EXPECT_EQ(sendTick(), "Q1\r");
    ASSERT_EQ(said.size(), 4) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said.mid(2).filter(QStringLiteral("(error 8002) (came 2 more times, the last at ")).size() == 1)
        << said.join(u'\n').toStdString();
    EXPECT_TRUE(said.mid(2).filter(QStringLiteral("(error 8010) (came 2 more times, the last at ")).size() == 1)
        << said.join(u'\n').toStdString();
    receiveTick(StatusReply);
    EXPECT_EQ(GetLinkOK(), True);
    EXPECT_EQ(said.filter(QStringLiteral("COM6 (")).size(), 4) << said.join(u'\n').toStdString();
    korva::StandardError::setSink({});
}

TEST_F(PollCycleTest, ConnectTypeZeroSendsNothingAndLogsNothing)
{
    cycle.ConnectType = 0;
    for (int second = 0; second < 2; ++second) {
        EXPECT_EQ(sendTick(), "");
        receiveTick(StatusReply);
    }
    EXPECT_EQ(GetLinkOK(), False);
    EXPECT_TRUE(errors().isEmpty());
}

} // namespace
