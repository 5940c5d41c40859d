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

#include <QApplication>
#include <QDir>
#include <QFile>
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
    EXPECT_TRUE(boxes.prompts().isEmpty());

    folder.removeProgram(QStringLiteral("Sendrel"));
    QTest::mouseClick(w.Picture3, Qt::LeftButton);
    ASSERT_EQ(boxes.prompts().size(), 1);
    EXPECT_TRUE(boxes.prompts()[0].startsWith(row(287) + "\n"));
    EXPECT_TRUE(boxes.prompts()[0].contains(QDir(folder.path()).filePath(QStringLiteral("Sendrel"))));
}

// A test mail whose program started but failed is told as one that cannot
// start is: in a box, row 276 and the program's last line on standard
// error, once the program has ended.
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
    EXPECT_EQ(boxes.prompts(), QStringList{row(276) + "\nno route to smtp.example.org"});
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
    const QString link = Form5::ServerLink(QStringLiteral("255.255.255.255"), 32767);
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
