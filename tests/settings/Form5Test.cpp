// The e-mail alert window over the real config.kvx and a recording Sendrel:
// the grid and its cell editor, OK, the test mail, refused values, a failed
// save, and when the window refills from the settings.

#include "AlertTestSupport.h"
#include "WaitFor.h"

#include "core/DataCenterConfig.h"
#include "core/DataCenterReadings.h"
#include "core/Settings.h"
#include "platform/ErrorList.h"
#include "platform/ProgramFolder.h"
#include "mainwindow/Language.h"
#include "settings/AlertCommandLine.h"
#include "settings/Form5.h"
#include "settings/Form9.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QMessageBox>
#include <QTest>

using eventtest::Launched;
using settingstest::row;

namespace {

class Form5Test : public settingstest::AlertWindowTest
{
protected:
    void SetUp() override
    {
        AlertWindowTest::SetUp();
        DataCenter::Settings &s = DataCenter::settings();
        s.MailHost = QStringLiteral("smtp.example.org");
        s.MailToAddr = QStringLiteral("ops@example.org");
        s.MailOn[9] = true;
        s.MailText[9] = QStringLiteral("Overload");
        s.MailText[2] = QStringLiteral("Linked");
        saveBaseline();
    }

    // Opens the editor on the text of row r and types `text` after what it holds.
    void typeInto(Form5 &w, int r, const QString &text)
    {
        clickCell(w.MSFlexGrid1, r, AlertWindow::TextCol);
        ASSERT_TRUE(w.Text7->isVisible());
        QTest::keyClicks(w.Text7, text);
    }
};

} // namespace

TEST_F(Form5Test, OkSavesBoxesUntrimmedAndEveryRowAlsoTheHiddenOne)
{
    Form5 &w = open<Form5>();
    EXPECT_TRUE(korva::forms().FormOpen(Form5::Number));
    EXPECT_EQ(w.Text1->Text(), "smtp.example.org");
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(0, 0), row(145));
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(6, 0), row(136));
    EXPECT_EQ(w.MSFlexGrid1->RowHeight(AlertWindow::OverloadRow), 0);   // the UPS reports no load
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(10, AlertWindow::OnCol), "YES");

    w.Text1->setText(QStringLiteral(" smtp.example.org "));
    w.Text6->setText(QStringLiteral("Subject "));
    clickCell(w.MSFlexGrid1, 6, AlertWindow::OnCol);
    typeInto(w, 3, QStringLiteral(" again"));
    QTest::keyClick(w.Text7, Qt::Key_Return);
    EXPECT_FALSE(w.Text7->isVisible());
    QTest::mouseClick(w.Command2, Qt::LeftButton);

    EXPECT_TRUE(boxes.prompts().isEmpty());
    EXPECT_FALSE(korva::forms().isLoaded(Form5::Number));
    EXPECT_FALSE(korva::forms().FormOpen(Form5::Number));
    QStringList expected = savedLines;
    expected[12 - 1] = "FFFFFTFFFTFF";
    expected[13 - 1] = " smtp.example.org ";
    expected[18 - 1] = "Subject ";
    expected[21 - 1] = "Linked again";
    EXPECT_EQ(configLines(), expected);
}

TEST_F(Form5Test, EditorCommitsOnEnterFocusLossAndOkButEscDiscards)
{
    Form5 &w = open<Form5>();
    typeInto(w, 1, QStringLiteral("A"));
    QTest::keyClick(w.Text7, Qt::Key_Escape);
    EXPECT_FALSE(w.Text7->isVisible());
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, AlertWindow::TextCol), "");

    // Leaving the editor for another cell writes it into the cell it was opened on.
    typeInto(w, 2, QStringLiteral("B"));
    clickCell(w.MSFlexGrid1, 4, AlertWindow::OnCol);
    EXPECT_FALSE(w.Text7->isVisible());
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(2, AlertWindow::TextCol), "B");
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(4, AlertWindow::OnCol), "YES");

    // OK while editing takes the pending text.
    typeInto(w, 5, QStringLiteral("C"));
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    EXPECT_FALSE(korva::forms().isLoaded(Form5::Number));
    EXPECT_EQ(DataCenter::settings().MailText[1], "B");
    EXPECT_EQ(DataCenter::settings().MailText[4], "C");
    EXPECT_EQ(DataCenter::settings().MailText[0], "");
    EXPECT_EQ(configLines().value(23 - 1), "C");
}

TEST_F(Form5Test, TestMailTrimsAllButTheHostAndCarriesNoLink)
{
    DataCenter::settings().NetworkOn = true;
    Form5 &w = open<Form5>();
    w.Text1->setText(QStringLiteral(" host "));
    w.Text3->setText(QStringLiteral(" UPS room "));
    w.Text2->setText(QStringLiteral(" ups@example.org"));
    w.Text5->setText(QStringLiteral("Ann "));
    w.Text6->setText(QStringLiteral("  Test "));
    QTest::mouseClick(w.Label4, Qt::LeftButton);
    EXPECT_EQ(folder.launches(1), (QList<Launched>{{"Sendrel",
                                                    {"[ host ][UPS room][ups@example.org][Ann][ops@example.org]"
                                                     "[Test][TEST OK][T][0]"}}}));
    // A test mail that went through is said too, once its program ended.
    ASSERT_TRUE(waitFor([&] { return !boxes.prompts().isEmpty(); }));
    EXPECT_EQ(boxes.prompts(), QStringList{row(327)});

    // The program's path as the box shows it, without the breaks a long
    // one gets (a long temporary folder makes it long).
    const auto shown = [&](int i) { return QString(boxes.prompts()[i]).remove(QChar(0x200b)); };
    folder.removeProgram(QStringLiteral("Sendrel"));
    QTest::mouseClick(w.Picture3, Qt::LeftButton);
    ASSERT_EQ(boxes.prompts().size(), 2);
    const QString sendrel = QDir(folder.path()).filePath(QStringLiteral("Sendrel"));
    EXPECT_EQ(shown(1), row(325) + "\n" + row(333) + " " + sendrel);

    // A folder of that name is no program.
    ASSERT_TRUE(QDir().mkpath(sendrel));
    QTest::mouseClick(w.Picture3, Qt::LeftButton);
    ASSERT_EQ(boxes.prompts().size(), 3);
    EXPECT_EQ(shown(2), row(325) + "\n" + row(357) + " " + sendrel);
}

// A test mail whose program started but failed is told as one that cannot
// start is: in a box that names the test, and the program's last line on
// standard error, once the program has ended.
TEST_F(Form5Test, AFailedTestMailIsToldInABox)
{
    const QString sendrel = QDir(folder.path()).filePath(QStringLiteral("Sendrel"));
    folder.removeProgram(QStringLiteral("Sendrel"));
    QFile script(sendrel);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho 'no route to smtp.example.org' >&2\nexit 1\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    Form5 &w = open<Form5>();
    QTest::mouseClick(w.Picture3, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !boxes.prompts().isEmpty(); }));
    EXPECT_EQ(boxes.prompts(), QStringList{row(325) + "\nno route to smtp.example.org"});
}

// Linux hands one argument of at most 128 KiB to a program: a mail whose
// line would be longer never starts, so the window refuses it, with room
// kept for the server link. A text whose mail is off is not sent.
TEST_F(Form5Test, AMailTooLongForTheMailProgramIsRefused)
{
    const QString tooLong(50000, QChar(0x96FB));   // 150,000 bytes
    DataCenter::Settings &s = DataCenter::settings();
    s.MailText[4] = tooLong;
    s.MailOn[4] = true;
    s.MailText[6] = tooLong;   // its mail is off
    Form5 &w = open<Form5>();
    const QString message = row(285) + QStringLiteral(" 131071");
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    EXPECT_EQ(boxes.prompts(), QStringList{message});
    EXPECT_EQ(w.MSFlexGrid1->Row(), 5);
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(5, AlertWindow::TextCol), tooLong);   // not cut by the editor
    EXPECT_TRUE(korva::forms().isLoaded(Form5::Number));

    // Within the limit less the longest server link, it is saved.
    const QString link = Form5::ServerLink(QStringLiteral("http://255.255.255.255:32767/index.htm"));
    const QString fitting = QString(AlertCommandLine::MaxArgumentBytes - link.size()
                                        - Form5::MailCommandLine(w.Text1->Text(), {}, {}, {}, w.Text4->Text(),
                                                                 language::EventTypeName[4], {}, "F").toUtf8().size(),
                                    QLatin1Char('x'));
    w.MSFlexGrid1->setTextMatrix(5, AlertWindow::TextCol, fitting + QLatin1Char('x'));
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    EXPECT_EQ(boxes.prompts().size(), 2);
    w.MSFlexGrid1->setTextMatrix(5, AlertWindow::TextCol, fitting);
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    EXPECT_EQ(boxes.prompts().size(), 2);
    EXPECT_FALSE(korva::forms().isLoaded(Form5::Number));
    EXPECT_EQ(DataCenter::settings().MailText[4], fitting);

    // The test mail: the boxes alone are too long; the longest one is named.
    Form5 &again = open<Form5>();
    again.Text6->setText(QString(30000, QChar(0x96FB)));
    again.Text4->setText(QString(20000, QChar(0x96FB)));
    QTest::mouseClick(again.Picture3, Qt::LeftButton);
    EXPECT_EQ(boxes.prompts().size(), 3);
    EXPECT_EQ(boxes.prompts().last(), message);
    EXPECT_EQ(again.focusWidget(), again.Text6);
    EXPECT_TRUE(folder.launches().isEmpty());
}

TEST_F(Form5Test, ValuesThatWouldShiftTheFieldsAreRefused)
{
    DataCenter::settings().MailText[7] = QStringLiteral("[urgent] mains back");
    Form5 &w = open<Form5>();
    w.Text4->setText(QStringLiteral("ops]@example.org"));
    QTest::mouseClick(w.Picture3, Qt::LeftButton);
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    EXPECT_EQ(boxes.prompts(), QStringList({row(272), row(272)}));
    EXPECT_EQ(w.focusWidget(), w.Text4);
    EXPECT_TRUE(folder.launches().isEmpty());

    // A text of the grid: the editor opens on it.
    w.Text4->setText(QStringLiteral("ops@example.org"));
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    EXPECT_EQ(boxes.prompts().size(), 3);
    EXPECT_TRUE(w.Text7->isVisible());
    EXPECT_EQ(w.MSFlexGrid1->Row(), 8);
    EXPECT_EQ(w.Text7->Text(), "[urgent] mains back");
    EXPECT_TRUE(korva::forms().isLoaded(Form5::Number));
    EXPECT_EQ(configLines(), savedLines);
}

TEST_F(Form5Test, FailedSaveIsToldAndTheWindowStays)
{
    ASSERT_TRUE(QFile::remove(DataCenter::ConfigPath()));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("config.kvx")));
    Form5 &w = open<Form5>();
    w.Text1->setText(QStringLiteral("mail.example.org"));
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    ASSERT_EQ(boxes.prompts().size(), 1);
    EXPECT_TRUE(boxes.prompts()[0].startsWith(row(273) + "\n"));
    EXPECT_TRUE(korva::forms().isLoaded(Form5::Number));
    EXPECT_EQ(DataCenter::settings().MailHost, "mail.example.org");
}

TEST_F(Form5Test, RefillsAfterAnotherWindowButNotAfterAMessageBox)
{
    Form5 &w = open<Form5>();
    w.Text1->setText(QStringLiteral("typed"));
    QMessageBox box(QMessageBox::Information, QStringLiteral("Korva"), QStringLiteral("note"));
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box, GenerousWaitMs));
    box.close();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, GenerousWaitMs));
    EXPECT_EQ(w.Text1->Text(), "typed");

    korva::Form other(0);   // a window of the program outside the numbering
    settingstest::showAndActivate(other);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, GenerousWaitMs));
    EXPECT_EQ(w.Text1->Text(), "smtp.example.org");
}

TEST_F(Form5Test, AlertMailLoadsTheWindowHidden)
{
    Form5::mailto(QStringLiteral("h"), QString(), QString(), QString(), QString(), QStringLiteral("S"),
                  QStringLiteral("Mains lost"), {});
    EXPECT_TRUE(korva::forms().FormOpen(Form5::Number));
    EXPECT_FALSE(korva::forms().form(Form5::Number).isVisible());
    EXPECT_EQ(folder.launches(1), (QList<Launched>{{"Sendrel", {"[h][][][][][S][Mains lost][F][0]"}}}));
}

TEST_F(Form5Test, ASmallWindowGivesNoControlANegativeSize)
{
    Form5 &w = open<Form5>();
    korva::ErrorList::instance().clear();
    for (const QSize size : {QSize(40, 30), QSize(1, 1), QSize(300, 200)}) {
        w.resize(size);
        QApplication::processEvents();
    }
    EXPECT_TRUE(korva::ErrorList::instance().lines().isEmpty())
        << korva::ErrorList::instance().lines().join("|").toStdString();
    EXPECT_GE(w.MSFlexGrid1->Width(), 0);
}

// A test whose program takes its time (a slow mail server): a second click
// while it runs, also after the window was closed and opened again, starts
// nothing and is told; the outcome comes once, in a box that names the
// test, and then the next test starts. The same in both alert windows.
TEST_F(Form5Test, OneTestAtATimePerWindow)
{
    const struct {
        const char *program;
        std::function<AlertWindow &()> open;
        int sent;
    } windows[] = {
        {"Sendrel", [this]() -> AlertWindow & { return open<Form5>(); }, 327},
        {"TXTSEND", [this]() -> AlertWindow & { return open<Form9>(); }, 328},
    };
    const QDir dir(folder.path());
    const QString release = dir.filePath(QStringLiteral("release"));
    for (const auto &window : windows) {
        SCOPED_TRACE(window.program);
        QFile::remove(release);
        boxes.clear();
        const QString runs = dir.filePath(QLatin1String(window.program) + QStringLiteral(".runs"));
        replaceProgram(QLatin1String(window.program),
                       "echo run >> \"$0.runs\"\nwhile [ ! -e \"$(dirname \"$0\")/release\" ]; do sleep 0.05; done\n");
        const auto runCount = [&] {
            QFile file(runs);
            return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
        };
        QTest::mouseClick(window.open().Picture3, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return runCount() == 1; }));
        QTest::mouseClick(window.open().Picture3, Qt::LeftButton);
        window.open().Unload();
        QTest::mouseClick(window.open().Picture3, Qt::LeftButton);
        EXPECT_EQ(boxes.prompts(), QStringList({row(329), row(329)}));

        QFile(release).open(QIODevice::WriteOnly);
        ASSERT_TRUE(waitFor([&] { return boxes.prompts().size() == 3; }));
        EXPECT_EQ(boxes.prompts().last(), row(window.sent));
        EXPECT_EQ(runCount(), 1);
        QTest::mouseClick(window.open().Picture3, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return boxes.prompts().size() == 4; }));
        EXPECT_EQ(boxes.prompts().last(), row(window.sent));
        EXPECT_EQ(runCount(), 2);
    }
}

// A failed test's reason from outside, long and with a terminal sequence,
// a right-to-left override and a zero-width space at its end: the box shows
// it printable, as standard error does, shortened to its end behind "…",
// and the box on a desktop keeps it whole within its width.
TEST_F(Form5Test, AFailedTestsLongReasonIsShortenedAndPrintable)
{
    replaceProgram(QStringLiteral("Sendrel"),
                   "printf '%600s' '' | tr ' ' y >&2\n"
                   "printf ' bad\\033[31mRED \\342\\200\\256evil\\342\\200\\213\\n' >&2\nexit 1\n");
    QTest::mouseClick(open<Form5>().Picture3, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !boxes.prompts().isEmpty(); }));
    const QString prompt = boxes.prompts().constFirst();
    ASSERT_TRUE(prompt.startsWith(row(325) + "\n")) << prompt.toStdString();
    QString reason = prompt.mid(row(325).size() + 1);
    reason.remove(QChar(0x200b));   // where the box may break a long run
    EXPECT_TRUE(reason.startsWith(QChar(0x2026) + QStringLiteral("yyy"))) << reason.toStdString();
    EXPECT_TRUE(reason.endsWith("yyy bad\\x1b[31mRED \\u202eevil\\u200b")) << reason.toStdString();
    EXPECT_LE(reason.size(), 200);

    const auto box = korva::messageBox(prompt, korva::vbOKOnly | korva::vbExclamation, QStringLiteral("Korva"));
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get(), GenerousWaitMs));
    const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    const QRect needed =
        label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 100000), Qt::TextWordWrap, label->text());
    EXPECT_LE(needed.width(), label->width()) << "the reason is cut in the box";
    EXPECT_LE(box->width(), box->screen()->availableGeometry().width());
}
