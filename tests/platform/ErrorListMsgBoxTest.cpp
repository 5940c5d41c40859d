#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "platform/MsgBox.h"
#include "platform/PrintableLine.h"
#include "platform/QtMessages.h"
#include "platform/StandardError.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "WaitFor.h"

#include <functional>
#include <string_view>

using namespace korva;

namespace {

// What standard error is told while it lives, with the error list empty and
// the clock at 10:00 of 2024-05-07 to begin with; all put back after, its
// streaks ended.
struct StandardErrorLines {
    StandardErrorLines()
    {
        ErrorList::instance().clear();
        StandardError::setSink([this](const QString &line) { said << line; });
        Clock::setNow(QDateTime(QDate(2024, 5, 7), QTime(10, 0, 0)));
    }
    ~StandardErrorLines()
    {
        ErrorList::instance().echo().endAllStreaks();
        StandardError::setSink({});
        Clock::useSystem();
        ErrorList::instance().clear();
    }
    QStringList said;
    // The program's name, as standard error's lines begin.
    const QString program = QCoreApplication::applicationName() + QStringLiteral(": ");
};

const QString PortLine = QStringLiteral("COM9 (/dev/ttyS8): cannot open: No such file or directory (error 8002)");

} // namespace

TEST(ErrorList, NewestFirstAndOnlyTheNewestThousandKept)
{
    StandardErrorLines echo;
    ErrorList &list = ErrorList::instance();
    QStringList signalled;
    const auto connection = QObject::connect(&list, &ErrorList::lineAdded, [&](const QString &l) { signalled << l; });

    list.addLine(QStringLiteral("first"));
    list.addLine(QStringLiteral("second"));
    EXPECT_EQ(list.lines(), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_EQ(signalled, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));

    for (int i = 0; i < 1500; ++i)
        list.addLine(QString::number(i));
    const QStringList lines = list.lines();
    ASSERT_EQ(lines.size(), ErrorList::MaxLines);
    EXPECT_EQ(lines.first(), QStringLiteral("1499"));
    EXPECT_EQ(lines.last(), QStringLiteral("500"));

    QObject::disconnect(connection);
    list.clear();
    EXPECT_TRUE(list.lines().isEmpty());
}

// Nothing shows the error list: every line goes to standard error too. A
// line that comes every second (a port that cannot be opened) is said once
// when its streak begins and once, by itself, when the line has stopped
// coming; a line that comes again after that begins a new streak.
TEST(ErrorList, EveryLineIsSaidOnStandardErrorOncePerStreak)
{
    StandardErrorLines echo;
    ErrorList &list = ErrorList::instance();
    QStringList &said = echo.said;
    const QString &program = echo.program;
    const QString &port = PortLine;
    for (int second = 0; second < 90; ++second) {
        list.addTimedLine(Clock::now().toString(QStringLiteral("HH:mm:ss")), port);
        if (second == 30)
            list.addLine(QStringLiteral("Korva: Initial Error!"));
        Clock::advance(1000);
    }
    EXPECT_EQ(said, (QStringList{program + port, QStringLiteral("Korva: Initial Error!")}));
    EXPECT_EQ(list.lines().size(), 91);
    EXPECT_EQ(list.lines().first(), QStringLiteral("10:01:29") + port);

    Clock::advance(StreakEcho::StreakGapMs);
    EXPECT_TRUE(waitFor([&] { return said.size() == 3; })) << said.join(u'\n').toStdString();
    EXPECT_EQ(said.value(2), program + port + QStringLiteral(" (came 89 more times, the last at 10:01:29; no longer)"));
    list.addTimedLine(QStringLiteral("10:02:35"), port);
    EXPECT_EQ(said.value(3), program + port);

    Clock::advance(StreakEcho::StreakGapMs + 1);
    list.echo().endQuietStreaks();
    EXPECT_EQ(said.size(), 4) << "a line that did not repeat has no end line";
}

// A line that tells an event of its own (an alert not sent, a command
// refused) is said every time, never folded; a streak still going when the
// program ends is said then, with its count, and one that never came again
// needs no such line.
TEST(ErrorList, EventsAreSaidEachTimeAndOpenStreaksAtTheEnd)
{
    StandardErrorLines echo;
    ErrorList &list = ErrorList::instance();
    QStringList &said = echo.said;
    const QString &program = echo.program;
    const QString &port = PortLine;
    const QString notSent = QStringLiteral("Alert not sent: Power failure (SMS alerts): no route");
    const QString once = QStringLiteral("web server: cannot listen: port 1888 in use");
    list.addTimedLine(QStringLiteral("10:00:00"), once);
    for (int second = 0; second < 5; ++second) {
        const QString time = Clock::now().toString(QStringLiteral("HH:mm:ss"));
        list.addTimedLine(time, port);
        list.addTimedEvent(time, notSent);
        Clock::advance(1000);
    }
    EXPECT_EQ(said, (QStringList{program + once, program + port, program + notSent, program + notSent,
                                 program + notSent, program + notSent, program + notSent}));
    EXPECT_EQ(list.lines().size(), 11);

    list.addTimedLine(QStringLiteral("10:00:05"), once);

    said.clear();
    list.echo().endAllStreaks();
    said.sort();
    EXPECT_EQ(said, (QStringList{program + port + QStringLiteral(" (came 4 more times, the last at 10:00:04)"),
                                 program + once + QStringLiteral(" (came 1 more time, the last at 10:00:05)")}));
    list.echo().endQuietStreaks();
    EXPECT_EQ(said.size(), 2) << "every streak ended";
}

TEST(PrintableLine, ControlCharactersAndLineSeparatorsAreEscaped)
{
    using namespace std::literals;
    const struct {
        std::u16string_view text;
        std::u16string_view line;
    } cases[] = {
        {u"COM9 (/dev/ttyS8): cannot open"sv, u"COM9 (/dev/ttyS8): cannot open"sv},
        {u"a\nb\\c"sv, u"a\\nb\\c"sv},   // a backslash stays as it is
        {u"X\nKorva: FORGED\r\n"sv, u"X\\nKorva: FORGED\\r\\n"sv},
        {u"\x1b[31mred\x1b[0m\ttab"sv, u"\\x1b[31mred\\x1b[0m\\ttab"sv},
        {u"nul\0 del\u007f csi\u009b"sv, u"nul\\x00 del\\x7f csi\\x9b"sv},
        {u"line\u2028paragraph\u2029"sv, u"line\\u2028paragraph\\u2029"sv},
        {u"停電 Ünïcode"sv, u"停電 Ünïcode"sv},
        // Format characters: bidirectional controls, zero-width ones, a
        // tag character beyond the first plane; a lone surrogate.
        {u"Korva: \u202eerongi\u202c ok"sv, u"Korva: \\u202eerongi\\u202c ok"sv},
        {u"zero\u200bwidth\u2066x\u2069\ufeff"sv, u"zero\\u200bwidth\\u2066x\\u2069\\ufeff"sv},
        {u"tag\U000e0041 \U0001f600"sv, u"tag\\U000e0041 \U0001f600"sv},
        {u"lone\xd800"sv, u"lone\\ud800"sv},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text.data(), qsizetype(c.text.size()));
        EXPECT_EQ(printableLine(text), QString::fromUtf16(c.line.data(), qsizetype(c.line.size()))) << text.toStdString();
        EXPECT_EQ(printableLine(printableLine(text)), printableLine(text)) << "escaping twice changes nothing";
    }
}

// What is shown of a long line's end: at most the length asked for, cut
// between whole characters, so an escape or a character beyond the first
// plane is shown whole or not at all.
TEST(PrintableLine, TheTailIsCutBetweenWholeCharacters)
{
    using namespace std::literals;
    const struct {
        std::u16string_view text;
        qsizetype length;
        std::u16string_view tail;
    } cases[] = {
        {u"short"sv, 10, u"short"sv},
        {u"abc\x01" u"def"sv, 7, u"\\x01def"sv},
        {u"abc\x01" u"def"sv, 6, u"def"sv},
        {u"\x1b\x1b\x1b"sv, 9, u"\\x1b\\x1b"sv},
        {u"ab\U0001f600"sv, 2, u"\U0001f600"sv},
        {u"ab\U0001f600"sv, 1, u""sv},
        {u"x\u202e"sv, 7, u"x\\u202e"sv},
        {u"lone\xd800"sv, 6, u"\\ud800"sv},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text.data(), qsizetype(c.text.size()));
        const QString tail = QString::fromUtf16(c.tail.data(), qsizetype(c.tail.size()));
        EXPECT_EQ(printableTail(text, c.length), tail) << text.toStdString() << " to " << c.length;
        EXPECT_TRUE(printableLine(text).endsWith(tail));
    }
}

// Text from outside inside an error line (a posted field with a line feed
// and a terminal sequence) stays inside its one line, in the list and on
// standard error; so do the lines written to standard error directly.
TEST(ErrorList, ALineStaysOneLineWithoutTerminalSequences)
{
    ErrorList &list = ErrorList::instance();
    list.clear();
    QStringList said;
    StandardError::setSink([&](const QString &line) { said << line; });
    const QString forged = QStringLiteral("web schedule: X\nKorva: web passwords FORGED LINE\x1b[2J not done");
    const QString printable = QStringLiteral("web schedule: X\\nKorva: web passwords FORGED LINE\\x1b[2J not done");
    list.addTimedLine(QStringLiteral("10:00:00"), forged);
    list.addLine(QStringLiteral("Korva: Delete \r\"row\"?"));
    StandardError::say(QStringLiteral("notice\n\x1b]0;title\x07"));
    EXPECT_EQ(list.lines(), (QStringList{QStringLiteral("Korva: Delete \\r\"row\"?"), QStringLiteral("10:00:00") + printable}));
    EXPECT_EQ(said, (QStringList{StandardError::named(printable), QStringLiteral("Korva: Delete \\r\"row\"?"),
                                 StandardError::named(QStringLiteral("notice\\n\\x1b]0;title\\x07"))}));
    StandardError::setSink({});
    list.clear();
}

// Qt's warnings that tell an administrator nothing about this program (a
// window raised where there is no display, no XDG_RUNTIME_DIR in the
// service's environment) stay out of standard error; every other message
// goes there among the program's own lines, printable like them.
TEST(QtMessages, OnlyTheKnownHarmlessOnesAreKeptOut)
{
    QStringList said;
    StandardError::setSink([&](const QString &line) { said << line; });
    const QtMessageHandler before = qInstallMessageHandler(nullptr);
    korva::QtMessages::keepKnownHarmlessOut();
    qWarning("This plugin does not support raise()");
    qWarning("This plugin does not support propagateSizeHints()");
    qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'");
    qWarning("QStandardPaths: wrong permissions on runtime directory /run/user/0, 0755 instead of 0700");
    qWarning("This plugin does not support raise() on Tuesdays");
    qCritical("This plugin does not support raise()\nsecond line");
    qInstallMessageHandler(before);
    StandardError::setSink({});
    EXPECT_EQ(said, (QStringList{"QStandardPaths: wrong permissions on runtime directory /run/user/0, 0755 instead of 0700",
                                 "This plugin does not support raise() on Tuesdays",
                                 "This plugin does not support raise()\\nsecond line"}));
}

TEST(MsgBox, RecorderRecordsEveryBoxAndGivesItsAnswers)
{
    ErrorList::instance().clear();
    MsgBoxRecorder recorder(vbNo);
    recorder.queueAnswer(vbYes);
    EXPECT_EQ(MsgBox(QStringLiteral("Shut down now?"), vbYesNo + vbQuestion, QStringLiteral("Korva")), vbYes);
    EXPECT_EQ(MsgBox(QStringLiteral("Again?"), vbYesNo), vbNo);
    ASSERT_EQ(recorder.entries().size(), 2);
    EXPECT_EQ(recorder.entries()[0].prompt, QStringLiteral("Shut down now?"));
    EXPECT_EQ(recorder.entries()[0].title, QStringLiteral("Korva"));
    EXPECT_EQ(recorder.entries()[0].buttons, vbYesNo + vbQuestion);
    EXPECT_EQ(recorder.entries()[1].title, QCoreApplication::applicationName());   // the default title
    EXPECT_EQ(recorder.prompts(), (QStringList{QStringLiteral("Shut down now?"), QStringLiteral("Again?")}));
    // An answered box is not an error line.
    EXPECT_TRUE(ErrorList::instance().lines().isEmpty());
}

TEST(MsgBox, NestedRecordersRestoreTheOuterOne)
{
    MsgBoxRecorder outer(vbCancel);
    {
        MsgBoxRecorder inner(vbRetry);
        EXPECT_EQ(MsgBox(QStringLiteral("inner"), vbRetryCancel), vbRetry);
    }
    EXPECT_EQ(MsgBox(QStringLiteral("outer"), vbOKCancel), vbCancel);
    EXPECT_EQ(outer.prompts(), QStringList{QStringLiteral("outer")});
}

TEST(MsgBox, HeadlessBoxesGoToTheErrorListAndTakeTheDefaultButton)
{
    ASSERT_TRUE(isHeadless()); // the tests run on the offscreen platform
    ErrorList::instance().clear();
    EXPECT_EQ(MsgBox(QStringLiteral("LOAD CONFIG ERROR")), vbOK);
    EXPECT_EQ(MsgBox(QStringLiteral("Delete?"), vbYesNo + vbDefaultButton2, QStringLiteral("Korva")), vbNo);
    // A box of two lines is one line, never a line with "\n" in it.
    EXPECT_EQ(MsgBox(QStringLiteral("Initial Error!\ncannot open data.db: Read-only file system"), vbOKOnly,
                     QStringLiteral("Korva")),
              vbOK);
    EXPECT_EQ(ErrorList::instance().lines(),
              (QStringList{QStringLiteral("Korva: Initial Error! cannot open data.db: Read-only file system"),
                           QStringLiteral("Korva: Delete?"), QStringLiteral("LOAD CONFIG ERROR")}));
    ErrorList::instance().clear();
}

TEST(MsgBox, DefaultAnswerIsTheChosenDefaultButton)
{
    const struct {
        int buttons;
        int answer;
    } cases[] = {
        {vbOKOnly, vbOK}, {vbOKCancel, vbOK}, {vbOKCancel + vbDefaultButton2, vbCancel},
        {vbAbortRetryIgnore, vbAbort}, {vbAbortRetryIgnore + vbDefaultButton3, vbIgnore},
        {vbYesNoCancel + vbDefaultButton3, vbCancel}, {vbYesNo + vbCritical, vbYes},
        {vbYesNo + vbDefaultButton3, vbYes}, {vbRetryCancel, vbRetry},
        {vbOKOnly + vbDefaultButton2, vbOK},
    };
    for (const auto &c : cases)
        EXPECT_EQ(defaultAnswer(c.buttons), c.answer) << c.buttons;
}

namespace {
// Presses a button of the box that is about to open, by its text, and notes
// what the box looked like.
struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
};

void pressWhenShown(const QString &buttonText, BoxSeen &seen, bool escape = false)
{
    QTimer::singleShot(0, [=, &seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            seen.buttons << b->text().remove(QLatin1Char('&'));
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->text().remove(QLatin1Char('&')) : QString();
        if (escape) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &press);
            return;
        }
        for (QAbstractButton *b : box->buttons()) {
            if (b->text().remove(QLatin1Char('&')) == buttonText)
                b->click();
        }
    });
}
} // namespace

TEST(MsgBox, OnADesktopTheModalBoxAnswersWithThePressedButton)
{
    struct ShownBoxes {
        ShownBoxes() { qputenv("KORVA_HEADLESS", "0"); }
        ~ShownBoxes() { qunsetenv("KORVA_HEADLESS"); }
    } shown;
    ASSERT_FALSE(isHeadless());
    ErrorList::instance().clear();

    BoxSeen seen;
    pressWhenShown(QStringLiteral("No"), seen);
    EXPECT_EQ(MsgBox(QStringLiteral("Shut down now?"), vbYesNo + vbQuestion + vbDefaultButton2, QStringLiteral("Korva")), vbNo);
    EXPECT_EQ(seen.title, QStringLiteral("Korva"));
    EXPECT_EQ(seen.text, QStringLiteral("Shut down now?"));
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons.size(), 2);
    EXPECT_EQ(seen.defaultButton, QStringLiteral("No"));

    BoxSeen retry;
    pressWhenShown(QStringLiteral("Retry"), retry);
    EXPECT_EQ(MsgBox(QStringLiteral("Port busy"), vbAbortRetryIgnore + vbCritical), vbRetry);
    EXPECT_EQ(retry.icon, QMessageBox::Critical);
    EXPECT_EQ(retry.buttons.size(), 3);
    EXPECT_EQ(retry.defaultButton, QStringLiteral("Abort"));

    BoxSeen escaped;
    pressWhenShown(QString(), escaped, true);
    EXPECT_EQ(MsgBox(QStringLiteral("Save?"), vbOKCancel), vbCancel);

    // No title of its own: the program's default title; an empty title stays empty.
    ASSERT_FALSE(QCoreApplication::applicationName().isEmpty());
    const struct {
        std::function<int()> show;
        QString title;
    } titles[] = {
        {[] { return MsgBox(QStringLiteral("DATA EVENT ERROR")); }, QCoreApplication::applicationName()},
        {[] { return MsgBox(QStringLiteral("Time error"), vbOKOnly, QString()); }, QString()},
        {[] { return MsgBox(QStringLiteral("Time error"), vbOKOnly, QStringLiteral("")); }, QString()},
    };
    for (const auto &t : titles) {
        BoxSeen box;
        pressWhenShown(QStringLiteral("OK"), box);
        EXPECT_EQ(t.show(), vbOK);
        EXPECT_EQ(box.title, t.title);
    }

    EXPECT_TRUE(ErrorList::instance().lines().isEmpty());
}
