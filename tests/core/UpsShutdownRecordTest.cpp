// The record of the UPS's shutdown: kept in its file across Korva's end and
// start, and what it says and logs as the UPS's words come in, also across
// link losses.

#include "EventsFixture.h"

#include "core/DataCenterDatabase.h"
#include "core/UpsClock.h"
#include "core/MessageHistory.h"
#include "core/UserCommandSlot.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace DataCenter;
using Word = CommandSlot::UpsWord;

namespace {

const Word OnNoBit{false, true};
const Word OnBit{true, true};
const Word OffBit{true, false};
const Word OffNoBit{false, false};

constexpr qint64 Minute = 60'000;

class UpsShutdownRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        eventtest::resetProgramState(QDateTime(QDate(2024, 12, 15), QTime(10, 0, 0)));
        InitDatabase();
        file = folder.path() + QStringLiteral("/database/UpsShutdown.rec");
    }

    // A Korva started now: a record taking up what the file holds.
    std::unique_ptr<UpsClock> start() const
    {
        auto clock = std::make_unique<UpsClock>();
        clock->keepIn(file);
        return clock;
    }

    // S01R0001 written now and answered after.
    static void giveTaken(UpsClock &clock, const QString &command = QStringLiteral("S01R0001"))
    {
        const qint64 now = korva::Clock::tickCount();
        clock.shutdownWritten(command, now);
        clock.settled(CommandSlot::Settled{1, command, CommandSlot::Fate::Arrived, false, false, now});
    }

    int upsShutdownRows() const
    {
        return int(folder.query(folder.eventDb(), QStringLiteral("SELECT 1 FROM allevent WHERE type = 9")).size());
    }
    QString said() const { return korva::ErrorList::instance().lines().join(u'\n'); }

    eventtest::ProgramFolderFixture folder;
    QString file;
};

TEST_F(UpsShutdownRecordTest, AShutdownKorvaGaveIsTakenUpByTheNextRunAndFollowedToItsEnd)
{
    {
        auto first = start();
        first->heard(OnNoBit);
        giveTaken(*first);
        ASSERT_TRUE(QFile::exists(file));
    }
    korva::Clock::advance(20'000);
    auto again = start();
    EXPECT_EQ(again->phase(), UpsClock::Phase::Held);
    EXPECT_EQ(again->command(), QStringLiteral("S01R0001"));
    EXPECT_TRUE(again->switchOffPending()) << "before any word: what the UPS last took decides";
    again->heard(OnNoBit);
    EXPECT_TRUE(said().contains(QLatin1String("the UPS holds the UPS shutdown command S01R0001 that Korva gave at "
                                              "10:00:00: it switches off at about 10:01:00")))
        << said().toStdString();
    EXPECT_FALSE(said().contains(QLatin1String("did not give")));
    // A UPS without bit 1 switches off at its time and back on a minute later.
    korva::Clock::advance(40'000);
    again->heard(OffNoBit);
    EXPECT_EQ(upsShutdownRows(), 1);
    EXPECT_TRUE(said().contains(QLatin1String("it has switched off")));
    korva::Clock::advance(Minute);
    again->heard(OnNoBit);
    EXPECT_TRUE(said().contains(QLatin1String("the UPS reports its output on again")));
    EXPECT_EQ(again->phase(), UpsClock::Phase::None);
    EXPECT_FALSE(QFile::exists(file)) << "nothing held, nothing kept";
}

TEST_F(UpsShutdownRecordTest, ASwitchOffFoundAtTheStartIsLoggedOnceAcrossRuns)
{
    start()->heard(OffBit);
    EXPECT_EQ(upsShutdownRows(), 1);
    auto second = start();
    second->heard(OffBit);
    EXPECT_EQ(upsShutdownRows(), 1) << "the same switch-off, found again";
    second->heard(OnNoBit);
    EXPECT_TRUE(said().contains(QLatin1String("on again")));
}

// What the first word after a link loss makes of the shutdown held before.
struct ReturnCase {
    const char *name;
    bool korvasCommand;  // S01R0001 taken, or a bit 1 Korva did not give
    qint64 lossMs;
    Word word;
    const char *line;   // said at the return; nullptr: nothing
    int upsShutdownRows;
    bool pendingAfter;
};

void PrintTo(const ReturnCase &c, std::ostream *out)
{
    *out << c.name;
}

class UpsShutdownRecordReturnTest : public UpsShutdownRecordTest, public ::testing::WithParamInterface<ReturnCase>
{};

TEST_P(UpsShutdownRecordReturnTest, TheFirstWordAfterALossDecides)
{
    const ReturnCase &c = GetParam();
    auto clock = start();
    if (c.korvasCommand) {
        clock->heard(OnNoBit);
        giveTaken(*clock);
    }
    clock->heard(OnBit);
    clock->linkLost();
    EXPECT_TRUE(clock->switchOffPending()) << "while the link is lost";
    korva::ErrorList::instance().clear();
    korva::Clock::advance(c.lossMs);
    clock->heard(c.word);
    if (c.line)
        EXPECT_TRUE(said().contains(QLatin1String(c.line))) << said().toStdString();
    else
        EXPECT_EQ(said(), QString());
    EXPECT_EQ(upsShutdownRows(), c.upsShutdownRows);
    EXPECT_EQ(clock->switchOffPending(), c.pendingAfter);
    // Nothing more is said as the minutes pass, and a shutdown over stays
    // over.
    korva::ErrorList::instance().clear();
    for (int i = 0; i < 60; ++i) {
        korva::Clock::advance(2'000);
        clock->heard(c.word);
    }
    EXPECT_EQ(said(), QString());
    EXPECT_EQ(clock->switchOffPending(), c.pendingAfter && c.word.holdsShutdown);
}

INSTANTIATE_TEST_SUITE_P(
    Losses, UpsShutdownRecordReturnTest,
    ::testing::Values(
        ReturnCase{"Korvas_played_out_unseen", true, 3 * Minute, OnNoBit,
                   "may have switched its output off at about 10:01:00 and back on at about 10:02:00", 1, false},
        ReturnCase{"Korvas_still_held", true, 10'000, OnBit, nullptr, 0, true},
        ReturnCase{"Korvas_off_at_return", true, 90'000, OffBit, "it has switched off", 1, false},
        ReturnCase{"Korvas_cancelled_elsewhere", true, 10'000, OnNoBit, "no longer reports", 0, false},
        ReturnCase{"foreign_played_out_unseen", false, 3 * Minute, OnNoBit, "no longer reports", 0, false},
        ReturnCase{"foreign_still_held", false, 10'000, OnBit, nullptr, 0, true}),
    [](const auto &info) { return std::string(info.param.name); });

// A UPS that never reports bit 1 is heard again half a second past Korva's
// reckoning of its time, its output on: its own clock may not have brought
// the time yet (the guard), so the shutdown is still to come and a cancel is
// too late. The UPS then switches off by it, or its output stays on past the
// guard and the slack: not carried out. Never "may have switched off".
TEST_F(UpsShutdownRecordTest, AFirstWordWithinTheGuardPastKorvasReckoningLeavesTheShutdownToCome)
{
    for (const bool switchesOff : {true, false}) {
        SCOPED_TRACE(switchesOff ? "the UPS switches off a second later" : "the UPS stays on");
        auto clock = start();
        clock->heard(OnNoBit);
        giveTaken(*clock);
        clock->linkLost();
        korva::ErrorList::instance().clear();
        const int rows = upsShutdownRows();
        korva::Clock::advance(Minute + 500);
        clock->heard(OnNoBit);
        EXPECT_EQ(said(), QString());
        EXPECT_TRUE(clock->mayHoldShutdown());
        EXPECT_EQ(clock->judge(QStringLiteral("C"), false), UpsClock::Verdict::TooLate);
        for (int i = 0; i < 5; ++i) {
            korva::Clock::advance(2'000);
            clock->heard(switchesOff ? OffNoBit : OnNoBit);
        }
        EXPECT_TRUE(said().contains(QLatin1String(switchesOff ? "it has switched off" : "did not switch off at its time")))
            << said().toStdString();
        EXPECT_FALSE(said().contains(QLatin1String("may have"))) << said().toStdString();
        EXPECT_EQ(upsShutdownRows(), rows + (switchesOff ? 1 : 0));
        if (switchesOff) {
            korva::Clock::advance(Minute);
            clock->heard(OnNoBit);
        }
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST_F(UpsShutdownRecordTest, ABitThatComesAndGoesIsOneShutdownSaidOnce)
{
    auto clock = start();
    for (int i = 0; i < 30; ++i) {
        clock->heard(i % 2 ? OnNoBit : OnBit);
        korva::Clock::advance(4'000);
    }
    EXPECT_EQ(korva::ErrorList::instance().lines().filter(QStringLiteral("did not give")).size(), 1);
    // Gone for a minute: over, and a new one is said again.
    for (int i = 0; i < 31; ++i) {
        clock->heard(OnNoBit);
        korva::Clock::advance(2'000);
    }
    EXPECT_EQ(clock->phase(), UpsClock::Phase::None);
    clock->heard(OnBit);
    EXPECT_EQ(korva::ErrorList::instance().lines().filter(QStringLiteral("did not give")).size(), 2);
}

TEST_F(UpsShutdownRecordTest, TheEndSaysAHeldShutdownWithoutAPresentLink)
{
    auto clock = start();
    clock->heard(OnNoBit);
    giveTaken(*clock);
    clock->linkLost();
    korva::Clock::advance(8'000);
    clock->tellAtEnd(false, {});
    EXPECT_TRUE(said().contains(QLatin1String("Korva ends while the UPS holds the UPS shutdown command S01R0001: it "
                                              "switches off at about 10:01:00")))
        << said().toStdString();
    // Past its time it has played out (or is found so at the next start):
    // nothing is said of it.
    korva::ErrorList::instance().clear();
    korva::Clock::advance(Minute);
    clock->tellAtEnd(false, {});
    EXPECT_EQ(said(), QString());
}

TEST_F(UpsShutdownRecordTest, AFileThatCannotBeReadIsDroppedAndSaid)
{
    QFile broken(file);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("phase=held\ncommand=S1x\nwritten=yesterday\n");
    broken.close();
    auto clock = start();
    EXPECT_EQ(clock->phase(), UpsClock::Phase::None);
    EXPECT_TRUE(said().contains(QLatin1String("cannot be read")));
    EXPECT_FALSE(QFile::exists(file));
}

// What a command step may write, by the record: a cancel not from a guard
// before the UPS's time on (a second plus 1% of the delay), nor to an
// output off, where it waits while the UPS's time has not come; no
// shutdown on top of one the UPS may hold but behind its cancel; the mains'
// return's cancel always.
TEST_F(UpsShutdownRecordTest, EachCommandIsJudgedWhenItIsWritten)
{
    using V = UpsClock::Verdict;
    const struct {
        const char *name;
        qint64 afterWrite;  // ms after S05R0001 was written and taken; -1: none given
        Word word;
        bool cancelWritten;
        V cancel, mainsReturnCancel, shutdown;
    } cases[] = {
        {"nothing held", -1, OnNoBit, false, V::Write, V::Write, V::Write},
        {"nothing held, output off", -1, OffNoBit, false, V::UpsOff, V::Write, V::UpsOff},
        {"held, its time far", 10'000, OnNoBit, false, V::Write, V::Write, V::TooLate},
        {"held, behind its cancel", 10'000, OnNoBit, true, V::Write, V::Write, V::Write},
        // S05: the guard is 1 s + 3 s.
        {"held, just before the guard", 5 * Minute - 4'001, OnNoBit, false, V::Write, V::Write, V::TooLate},
        {"held, at the guard", 5 * Minute - 4'000, OnNoBit, false, V::TooLate, V::Write, V::TooLate},
        {"held, past its time", 5 * Minute + 1'000, OnBit, false, V::TooLate, V::Write, V::TooLate},
        {"held, output off before its time", 10'000, OffNoBit, false, V::Wait, V::Write, V::UpsOff},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        auto clock = start();
        clock->heard(OnNoBit);
        if (c.afterWrite >= 0) {
            giveTaken(*clock, QStringLiteral("S05R0001"));
            if (c.cancelWritten)
                clock->cancelWritten(korva::Clock::tickCount());
            korva::Clock::advance(c.afterWrite);
        }
        clock->heard(c.word);
        EXPECT_EQ(clock->judge(QStringLiteral("C"), false), c.cancel);
        EXPECT_EQ(clock->judge(QStringLiteral("C"), true), c.mainsReturnCancel);
        EXPECT_EQ(clock->judge(QStringLiteral("S01"), false), c.shutdown);
    }
}

// An output heard on a few seconds past the UPS's time, over a link heard
// since before that time, shows that the UPS did not switch off: said once,
// no event 9, the record closed (also for a Korva started again, which has
// nothing left to say of it). A UPS that restores its output at once (R0000)
// might have switched off between two replies: nothing is concluded.
TEST_F(UpsShutdownRecordTest, AnOutputHeardOnPastItsTimeWasNotSwitchedOff)
{
    for (const char *command : {"S01R0001", "S01", "S01R0000"}) {
        SCOPED_TRACE(command);
        QFile::remove(file);
        korva::ErrorList::instance().clear();
        auto clock = start();
        clock->heard(OnNoBit);
        giveTaken(*clock, QLatin1String(command));
        for (int i = 0; i < 40; ++i) {
            korva::Clock::advance(2'000);
            clock->heard(OnNoBit);
        }
        const bool concluded = QLatin1String(command) != QLatin1String("S01R0000");
        EXPECT_EQ(korva::ErrorList::instance().lines().filter(QStringLiteral("did not switch off at its time")).size(),
                  concluded ? 1 : 0);
        EXPECT_EQ(clock->phase(), concluded ? UpsClock::Phase::None : UpsClock::Phase::Held);
        EXPECT_EQ(QFile::exists(file), !concluded);
        EXPECT_EQ(upsShutdownRows(), 0);
        if (concluded) {
            auto again = start();
            again->heard(OnNoBit);
            EXPECT_EQ(upsShutdownRows(), 0) << "nothing left behind for a later start";
        }
    }
}

// A shutdown written into a silent link: a Korva started again says that
// the UPS may hold it, never that it holds it; a confirmed one it says as
// held.
TEST_F(UpsShutdownRecordTest, ARestartSaysAShutdownNeverConfirmedAsOneTheUpsMayHold)
{
    for (const bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed ? "confirmed" : "never confirmed");
        QFile::remove(file);
        korva::ErrorList::instance().clear();
        {
            auto first = start();
            first->heard(OnNoBit);
            if (confirmed)
                giveTaken(*first);
            else
                first->shutdownWritten(QStringLiteral("S01R0001"), korva::Clock::tickCount());
        }
        korva::Clock::advance(10'000);
        auto again = start();
        again->heard(OnNoBit);
        EXPECT_EQ(korva::ErrorList::instance().lines().filter(QStringLiteral("the UPS holds the UPS shutdown")).size(),
                  confirmed ? 1 : 0);
        EXPECT_EQ(korva::ErrorList::instance().lines().filter(QStringLiteral("the UPS may hold the UPS shutdown")).size(),
                  confirmed ? 0 : 1);
    }
}

// Why a shutdown was given and when the mains failed outlive Korva: a Korva
// started again during the failure takes up the shutdown the UPS took for it
// (never one it did not confirm, never a shutdown someone gave), and the
// computer shutdown logs a shutdown the UPS holds once, with its time in its
// words; no later switch-off or run logs it again.
TEST_F(UpsShutdownRecordTest, TheCauseAndTheFailureOutliveKorvaAndEvent9IsLoggedOnce)
{
    {
        auto first = start();
        first->heard(OnNoBit);
        first->mainsFailed();
        first->shutdownGiven(QStringLiteral("S02R0001"), UpsClock::Cause::PowerFail);
        giveTaken(*first, QStringLiteral("S02R0001"));
        EXPECT_TRUE(first->followsShutdownFor(UpsClock::Cause::PowerFail));
    }
    korva::Clock::advance(30'000);
    auto again = start();
    EXPECT_TRUE(again->mainsFailedBeforeThisRun());
    EXPECT_EQ(again->cause(), UpsClock::Cause::PowerFail);
    EXPECT_TRUE(again->followsShutdownFor(UpsClock::Cause::PowerFail));
    EXPECT_FALSE(again->followsShutdownFor(UpsClock::Cause::BatteryLow));
    EXPECT_EQ(*again->mainsFailedAt(), korva::Clock::tickCount() - 30'000);
    again->heard(OnNoBit);
    again->computerShutdown();
    EXPECT_EQ(upsShutdownRows(), 1);
    EXPECT_TRUE(MessageHistory::instance().entry(0).endsWith(QLatin1String("the UPS switches off at about 10:02:00")))
        << MessageHistory::instance().entry(0).toStdString();
    again->computerShutdown();
    korva::Clock::advance(Minute + 30'000);
    again->heard(OffNoBit);
    EXPECT_EQ(upsShutdownRows(), 1) << "logged at the computer shutdown already";
    EXPECT_TRUE(said().contains(QLatin1String("it has switched off")));
    again->mainsReturned();
    EXPECT_FALSE(again->mainsFailedBeforeThisRun());
    EXPECT_FALSE(again->mainsFailedAt().has_value());
}

} // namespace
