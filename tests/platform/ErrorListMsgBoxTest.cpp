#include "platform/ErrorList.h"
#include "platform/MsgBox.h"

#include <gtest/gtest.h>

using namespace korva;

TEST(ErrorList, NewestFirstAndOnlyTheNewestThousandKept)
{
    ErrorList &list = ErrorList::instance();
    list.clear();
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
    EXPECT_EQ(ErrorList::instance().lines(),
              (QStringList{QStringLiteral("Korva: Delete?"), QStringLiteral("LOAD CONFIG ERROR")}));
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
