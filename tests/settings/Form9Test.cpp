// The SMS alert window over the real config.kvx and a recording TXTSEND:
// the gateway list and the api_id box, the editor's length rule and the
// cell it writes, OK, the test SMS read back by TXTSEND's own parser, the
// values that would break the line; and the real TXTSEND started by an
// alert, against a gateway on 127.0.0.1.

#include "AlertTestSupport.h"
#include "EnvVar.h"
#include "../smssender/FakeGateway.h"
#include "../smssender/SmsTestSupport.h"
#include "WaitFor.h"

#include "core/DataCenterReadings.h"
#include "core/Settings.h"
#include "mainwindow/Language.h"
#include "settings/Form5.h"
#include "settings/Form9.h"
#include "smssender/SmsCommandLine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QTest>

using eventtest::Launched;
using settingstest::row;

namespace {

const QString TooMuchWord = QStringLiteral("Too Much Word.");

class Form9Test : public settingstest::AlertWindowTest
{
protected:
    void SetUp() override
    {
        AlertWindowTest::SetUp();
        DataCenter::Settings &s = DataCenter::settings();
        s.SmsProvider = 1;
        s.SmsUser = QStringLiteral("acct");
        s.SmsPass = QStringLiteral("pw");
        s.SmsPhone = QStringLiteral("+886900000000");
        s.SmsApiId = QStringLiteral("3141");
        saveBaseline();
    }

    void openEditor(Form9 &w, int r) { clickCell(w.MSFlexGrid1, r, AlertWindow::TextCol); }
};

} // namespace

TEST_F(Form9Test, EditorKeepsATextWithinOneMessage)
{
    DataCenter::settings().SmsText[2] = QString(200, QLatin1Char('s'));
    Form9 &w = open<Form9>();

    // Typing the 161st character of a 7-bit text.
    openEditor(w, 1);
    QTest::keyClicks(w.Text7, QString(161, QLatin1Char('a')));
    EXPECT_EQ(boxes.prompts(), QStringList{TooMuchWord});
    EXPECT_EQ(w.Text7->Text(), QString(160, QLatin1Char('a')));
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, AlertWindow::TextCol), QString(160, QLatin1Char('a')));

    // One character outside 7-bit ASCII makes the limit 70.
    boxes.clear();
    openEditor(w, 2);
    QTest::keyClicks(w.Text7, QString(70, QLatin1Char('b')));
    QInputMethodEvent chinese;   // as an input method types it
    chinese.setCommitString(QStringLiteral("電"));
    QApplication::sendEvent(w.Text7, &chinese);
    EXPECT_EQ(boxes.prompts(), QStringList{TooMuchWord});
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(2, AlertWindow::TextCol), QString(70, QLatin1Char('b')));

    // A stored text over the limit is cut as soon as its cell is clicked.
    boxes.clear();
    openEditor(w, 3);
    EXPECT_EQ(boxes.prompts(), QStringList{TooMuchWord});
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    EXPECT_FALSE(korva::forms().isLoaded(Form9::Number));
    EXPECT_EQ(configLines().value(39 - 1), QString(160, QLatin1Char('s')));
}

TEST_F(Form9Test, GatewayListDecidesTheApiIdBoxAndIsSaved)
{
    DataCenter::settings().SmsProvider = 0;
    Form9 &w = open<Form9>();
    EXPECT_EQ(w.Combo1->ListIndex(), 0);
    EXPECT_FALSE(w.Text1->isVisible());
    EXPECT_TRUE(w.Label1(2)->isVisible());
    EXPECT_EQ(w.Label1(2)->Caption(), "api_id");
    EXPECT_TRUE(w.Text5->echoMode() == QLineEdit::Password);
    w.Text1->setText(QStringLiteral("2718"));   // saved though hidden
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    QStringList expected = savedLines;
    expected[32 - 1] = " 0 ";
    expected[36 - 1] = "2718";
    EXPECT_EQ(configLines(), expected);

    // A stored gateway the list does not have selects nothing, and OK saves -1.
    DataCenter::settings().SmsProvider = 5;
    Form9 &again = open<Form9>();
    EXPECT_EQ(again.Combo1->ListIndex(), -1);
    EXPECT_FALSE(again.Text1->isVisible());
    QTest::mouseClick(again.Label4, Qt::LeftButton);   // no gateway: no test SMS
    QTest::mouseClick(again.Command2, Qt::LeftButton);
    EXPECT_EQ(configLines().value(32 - 1), "-1 ");
    EXPECT_TRUE(folder.launches().isEmpty());
    EXPECT_TRUE(boxes.prompts().isEmpty());
}

TEST_F(Form9Test, TestSmsReadsBackFieldForField)
{
    Form9 &w = open<Form9>();
    EXPECT_EQ(w.Combo1->ListIndex(), 1);
    EXPECT_TRUE(w.Text1->isVisible());
    QTest::mouseClick(w.Picture3, Qt::LeftButton);
    ASSERT_EQ(folder.launches(1).size(), 1);   // the stubs append in the order they run
    // One test at a time: the next once this one has told how it came out.
    ASSERT_TRUE(waitFor([&] { return boxes.prompts().size() == 1; }));
    w.Combo1->setListIndex(0);
    w.Text6->setText(QStringLiteral("0912345678"));
    QTest::mouseClick(w.Picture3, Qt::LeftButton);

    const QList<Launched> started = folder.launches(2);
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[0], (Launched{"TXTSEND", {"[1][acct][pw][+886900000000][Send Test OK][3141][T][0]"}}));
    EXPECT_EQ(started[1], (Launched{"TXTSEND", {"[0][acct][pw][0912345678][Send Test OK][][T][0]"}}));
    txtsend::SmsOptions options;
    ASSERT_TRUE(txtsend::SmsCommandLine::AnsyStr(started[0].args[0], options));
    EXPECT_EQ(options.gateway, 1);
    EXPECT_EQ(options.account, "acct");
    EXPECT_EQ(options.password, "pw");
    EXPECT_EQ(options.phone, "+886900000000");
    EXPECT_EQ(options.message, "Send Test OK");
    EXPECT_EQ(options.apiId, "3141");
    EXPECT_TRUE(options.testMode);
    EXPECT_EQ(options.language, 0);
}

// The real TXTSEND with no gateway in its txtsend.ini: its test run, which
// ends by itself where nobody watches, fails, and the box that names the
// test says so with TXTSEND's own reason: in the chosen language where
// TXTSEND has its texts (its status line), else as it wrote it.
TEST_F(Form9Test, AFailedTestSmsIsToldInABox)
{
    folder.removeProgram(QStringLiteral("TXTSEND"));
    ASSERT_TRUE(QFile::link(QStringLiteral(KORVA_PROGRAM_DIR "/TXTSEND"),
                            QDir(folder.path()).filePath(QStringLiteral("TXTSEND"))));
    const EnvVar home("KORVA_HOME", folder.path().toUtf8());   // TXTSEND's folder, for its txtsend.ini
    QFile(QDir(folder.path()).filePath(QStringLiteral("txtsend.ini"))).open(QIODevice::WriteOnly);
    const struct {
        bool texts;
        qint16 language;
        QString reason;
    } cases[] = {
        {false, 0, "TXTSEND: gateway 1: failed: no address or port set in txtsend.ini"},
        {true, 2, "cn186-cn286"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        if (c.texts)
            smstest::writeLangData(folder.path());
        DataCenter::settings().LanguageIndex = c.language;
        boxes.clear();
        Form9 &w = open<Form9>();
        QTest::mouseClick(w.Picture3, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !boxes.prompts().isEmpty(); }));
        EXPECT_EQ(boxes.prompts(), QStringList{row(326) + "\n" + c.reason});
    }
}

// The real TXTSEND's test SMS against a gateway on 127.0.0.1: a refusal is
// a test not sent, with the gateway's text from the reply tables as the
// reason; an SMS the gateway takes is told with its answer.
TEST_F(Form9Test, ATestSmsIsToldAsTheGatewayAnsweredIt)
{
    folder.removeProgram(QStringLiteral("TXTSEND"));
    ASSERT_TRUE(QFile::link(QStringLiteral(KORVA_PROGRAM_DIR "/TXTSEND"),
                            QDir(folder.path()).filePath(QStringLiteral("TXTSEND"))));
    const EnvVar home("KORVA_HOME", folder.path().toUtf8());   // TXTSEND's folder, for its txtsend.ini
    smstest::writeLangData(folder.path());
    DataCenter::settings().LanguageIndex = 2;
    const struct {
        QByteArray answer;
        QString box;
    } cases[] = {
        {"ERR: 105, Invalid Destination Address", row(326) + "\ncn227"},
        {"ID: 1f2e3d", row(328) + "\ncn190"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer.constData());
        FakeGateway gateway;
        gateway.script({{c.answer}});
        smstest::writeSettingsFile(folder.path(), gateway.port());
        boxes.clear();
        QTest::mouseClick(open<Form9>().Picture3, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !boxes.prompts().isEmpty(); }));
        EXPECT_EQ(boxes.prompts(), QStringList{c.box});
    }
}

// A test SMS whose window was closed after the whole request reached the
// gateway: whether it went out is not known, and the box says only that,
// in TXTSEND's words (its status line); it does not call the SMS not sent.
// Any other failure keeps that first line.
TEST_F(Form9Test, ATestSmsWhoseOutcomeIsNotKnownIsNotToldAsNotSent)
{
    const struct {
        int exitStatus;
        QString box;
    } cases[] = {
        {5, "cn364"},
        {2, row(326) + "\ncn364"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.exitStatus);
        replaceProgram(QStringLiteral("TXTSEND"),
                       QStringLiteral("cat > /dev/null\necho cn364\necho 'TXTSEND: gateway 1: not known' >&2\nexit %1\n")
                           .arg(c.exitStatus)
                           .toUtf8());
        boxes.clear();
        QTest::mouseClick(open<Form9>().Picture3, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !boxes.prompts().isEmpty(); }));
        EXPECT_EQ(boxes.prompts(), QStringList{c.box});
    }
}

TEST_F(Form9Test, OnlyWhatTheLineCannotCarryIsRefused)
{
    const struct {
        korva::TextBox *Form9::*box;
        const char *value;
    } refused[] = {{&Form9::Text3, "ac]ct"}, {&Form9::Text6, "+886[1"}};
    for (const auto &r : refused) {
        Form9 &w = open<Form9>();
        korva::TextBox *box = w.*r.box;
        box->setText(QString::fromUtf8(r.value));
        boxes.clear();
        QTest::mouseClick(w.Picture3, Qt::LeftButton);
        QTest::mouseClick(w.Command2, Qt::LeftButton);
        EXPECT_EQ(boxes.prompts(), QStringList({row(272), row(272)})) << r.value;
        EXPECT_EQ(w.focusWidget(), box) << r.value;
        EXPECT_TRUE(korva::forms().isLoaded(Form9::Number)) << r.value;
        korva::forms().unload(Form9::Number);
    }
    EXPECT_TRUE(folder.launches().isEmpty());
    EXPECT_EQ(configLines(), savedLines);

    // What a form decoder would misread goes out as typed: TXTSEND encodes it.
    boxes.clear();
    Form9 &w = open<Form9>();
    w.Text3->setText(QStringLiteral("office acct&1"));
    w.Text5->setText(QStringLiteral("pa+ss?x=%#"));
    w.Text1->setText(QStringLiteral("31 41"));
    QTest::mouseClick(w.Picture3, Qt::LeftButton);
    EXPECT_EQ(folder.launches(1), (QList<Launched>{{"TXTSEND",
                                                    {"[1][office acct&1][pa+ss?x=%#][+886900000000][Send Test OK]"
                                                     "[31 41][T][0]"}}}));
    ASSERT_TRUE(waitFor([&] { return !boxes.prompts().isEmpty(); }));
    EXPECT_EQ(boxes.prompts(), QStringList{row(328)});   // the test went through
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    EXPECT_EQ(boxes.prompts().size(), 1);
    EXPECT_EQ(configLines().value(34 - 1), "pa+ss?x=%#");
}

TEST_F(Form9Test, EditorWritesOnlyTheTextCellItWasOpenedOn)
{
    DataCenter::settings().SmsText[2] = QStringLiteral("link up");
    Form9 &w = open<Form9>();
    openEditor(w, 3);
    QTest::keyClicks(w.Text7, QStringLiteral("QQ"));
    // Another event's name: the editor closes, whatever the grid scrolls.
    clickCell(w.MSFlexGrid1, 5, 0);
    EXPECT_FALSE(w.Text7->isVisible());
    // Whatever still reaches the editor goes to the cell it was opened on,
    // not to the current one.
    QTest::keyClicks(w.Text7, QStringLiteral("ZZ"));
    for (int r = 1; r < AlertWindow::GridRows; ++r)
        EXPECT_EQ(w.MSFlexGrid1->TextMatrix(r, 0), language::EventTypeName[r - 1]) << r;
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(5, AlertWindow::TextCol), QString());
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    EXPECT_EQ(configLines().value(39 - 1), "link upQQZZ");
    EXPECT_EQ(configLines().value(41 - 1), QString());
}

TEST_F(Form9Test, AlertSmsLoadsTheWindowHidden)
{
    Form9::SendMsg(0, QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("1"), QStringLiteral("m"), QString(),
                   QStringLiteral("F"), QStringLiteral("Power failure"), {});
    EXPECT_TRUE(korva::forms().FormOpen(Form9::Number));
    EXPECT_FALSE(korva::forms().form(Form9::Number).isVisible());
    EXPECT_EQ(folder.launches(1), (QList<Launched>{{"TXTSEND", {"[0][u][p][1][m][][F][0]", "Power failure"}}}));
}

// Both alert windows, loaded hidden before the link reported the load (as
// the first alert loads them), show the overload row once the UPS reports
// it, and hide it again when it no longer does, each time they are shown.
TEST_F(Form9Test, TheOverloadRowOfBothAlertWindowsFollowsTheUps)
{
    DataCenter::SetHasLoad(DataCenter::False);
    korva::form<Form5>();
    korva::form<Form9>();
    for (int number : {Form5::Number, Form9::Number}) {
        auto &window = static_cast<AlertWindow &>(korva::forms().form(number));
        const korva::FlexGrid &grid = *window.MSFlexGrid1;
        EXPECT_EQ(grid.RowHeight(AlertWindow::OverloadRow), 0) << number;
        DataCenter::SetHasLoad(DataCenter::True);
        settingstest::showAndActivate(window);
        EXPECT_GT(grid.RowHeight(AlertWindow::OverloadRow), 0) << number;
        EXPECT_EQ(grid.RowHeight(AlertWindow::OverloadRow), grid.RowHeight(AlertWindow::OverloadRow - 1)) << number;
        window.Hide();
        DataCenter::SetHasLoad(DataCenter::False);
        settingstest::showAndActivate(window);
        EXPECT_EQ(grid.RowHeight(AlertWindow::OverloadRow), 0) << number;
        window.Hide();
    }
}

namespace {

// A form or query as a gateway's decoder reads it: "+" a blank, "%XX" a byte.
QMap<QString, QString> decodedForm(QByteArray encoded)
{
    QMap<QString, QString> fields;
    for (QByteArray pair : encoded.replace('+', ' ').split('&')) {
        const qsizetype equals = pair.indexOf('=');
        fields.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(pair.left(equals))),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(equals + 1))));
    }
    return fields;
}

// The arguments of the running process started as `program`, NUL-separated.
QByteArray runningArguments(const QString &program)
{
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray arguments = file.readAll();
        if (arguments.startsWith(program.toUtf8() + '\0'))
            return arguments;
    }
    return QByteArray();
}

} // namespace

// The real TXTSEND against a gateway on 127.0.0.1: while it waits for the
// answer, the process list shows no password, and the gateway decodes
// every field as it was typed.
TEST_F(Form9Test, RealTxtsendKeepsThePasswordOutOfTheProcessListAndSendsEveryFieldAsTyped)
{
    const QString txtsend = QDir(folder.path()).filePath(QStringLiteral("TXTSEND"));
    folder.removeProgram(QStringLiteral("TXTSEND"));
    ASSERT_TRUE(QFile::link(QStringLiteral(KORVA_PROGRAM_DIR "/TXTSEND"), txtsend));
    const EnvVar home("KORVA_HOME", folder.path().toUtf8());   // TXTSEND's folder, for its txtsend.ini
    const QString account = QStringLiteral("office acct&1");
    const QString password = QStringLiteral("pa+ss?x=%#");
    const QString phone = QStringLiteral("+886912345678");
    const QString text = QStringLiteral("Mains & back: 100% (UPS)");
    const QString apiId = QStringLiteral("31 41");
    for (const qint16 gateway : {qint16(0), qint16(1)}) {
        FakeGateway fake;
        fake.script({}, FakeGateway::Ending::StayOpen);
        smstest::writeSettingsFile(folder.path(), fake.port());
        Form9::SendMsg(gateway, account, password, phone, text, apiId, QStringLiteral("F"), QStringLiteral("Power failure"), {});
        ASSERT_TRUE(waitFor([&] { return fake.requestComplete(); })) << gateway;
        EXPECT_EQ(runningArguments(txtsend), txtsend.toUtf8() + QByteArray("\0-\0Power failure\0", 17)) << gateway;
        fake.answerNow(gateway == 0 ? "0" : "ID: 1");

        const QByteArray request = fake.received();
        QMap<QString, QString> expected;
        QMap<QString, QString> fields;
        if (gateway == 0) {
            fields = decodedForm(request.mid(request.indexOf("\r\n\r\n\r\n") + 6).chopped(2));
            expected = {{"WR", "1"}, {"MT", "0"}, {"UID", account}, {"PW", password}, {"DA", phone}, {"SM", text}};
        } else {
            const qsizetype start = request.indexOf('?') + 1;
            fields = decodedForm(request.mid(start, request.indexOf(" HTTP/1.1") - start));
            expected = {{"api_id", apiId}, {"user", account}, {"password", password}, {"to", phone}, {"text", text}};
        }
        EXPECT_EQ(fields, expected) << gateway;
        EXPECT_TRUE(waitFor([&] { return runningArguments(txtsend).isEmpty(); })) << gateway;
    }
}
