/*
 * Builds the SMS alert window on AlertWindow and offers the static SMS send that feeds TXTSEND its
 * line on standard input. The gateway list's index is the gateway number, and each click on it
 * stores that number in Gateway, which the test send reads. onActivate fills the list, the four
 * boxes and the grid from the settings, and OK checks the fields, writes them back and saves. The
 * cell editor Text7 writes every change into the grid at once and cuts any text longer than one
 * SMS.
 */
#include "settings/Form9.h"

#include "core/DataCenterConfig.h"
#include "core/Settings.h"
#include "mainwindow/Language.h"
#include "platform/MsgBox.h"
#include "platform/forms/FormRegistry.h"
#include "settings/AlertCommandLine.h"
#include "settings/SettingsPictures.h"
#include "settings/SettingsSave.h"

#include <algorithm>

namespace {

// This message is in English whatever the language, since it does not come from the language
// table.
const QString TooMuchWord = QStringLiteral("Too Much Word.");
const QString TestText = QStringLiteral("Send Test OK");
// The mode field of a test SMS: TXTSEND shows its window.
const QString TestMode = QStringLiteral("T");
// The gateway that needs an api_id; Text1 is shown only while it is selected.
constexpr qint16 ApiIdGateway = 1;
constexpr int TestNotSentRow = 326;
constexpr int TestSentRow = 328;
// TXTSEND's exit status when its window was closed after the whole request
// had reached the gateway: whether the test SMS went out is not known.
constexpr int OutcomeUnknownExit = 5;
// The gateways, in the order of their numbers.
const QStringList GatewayEntries{QStringLiteral("Gateway 0 - form post"),
                                 QStringLiteral("Gateway 1 - HTTP interface (api_id)")};

} // namespace

Form9::Form9()
    : AlertWindow({Number, 12270, 8490, 480, {{120, 1440}, {120, 1920}, {5760, 1920}, {120, 2400}, {120, 2880}},
                   3240, QRectF(0, 3240, 12255, 4935), QRectF(10560, 7815, 1455, 495), QStringLiteral("Picture1"),
                   SettingsPictures::SmsEmblem, 600, 0})
{
    // A drop-down list cannot be typed into, so its index is -1 or a listed gateway.
    Combo1 = new korva::ComboBox(this, QStringLiteral("Combo1"), -1, korva::ComboBox::DropdownList);
    Combo1->Move(2640, 1425, 4095, 330);
    Combo1->onClick = [this] { Combo1_Click(); };
    Text3 = addBox(QStringLiteral("Text3"), 2640, 1920, 3015);
    Text1 = addBox(QStringLiteral("Text1"), 8280, 1920, 3975);
    Text5 = addBox(QStringLiteral("Text5"), 2640, 2400, 9615);
    Text5->setPasswordChar(true);
    Text6 = addBox(QStringLiteral("Text6"), 2640, 2880, 9615);
    // Text3 is not listed, so only these three boxes are handed over as stretched.
    m_stretchedBoxes = {Text1, Text5, Text6};

    // Change, not key press: each keystroke reaches the cell with no Return needed.
    Text7->onChange = [this] { Text7_Change(); };
    Command2->onClick = [this] { Command2_Click(); };

    language::registerWindowTexts(Number, [] { korva::form<Form9>().applyTexts(); });
}

QString Form9::SmsCommandLine(qint16 severmun, const QString &Name, const QString &pass, const QString &phonemun,
                              const QString &msg, const QString &apiid, const QString &ShowT)
{
    // The gateway goes in as decimal digits, for example 1 as "1".
    return AlertCommandLine::bracketed({QString::number(severmun), Name, pass, phonemun, msg, apiid, ShowT,
                                        DataCenter::GetLanguageIndexText()});
}

void Form9::SendMsg(qint16 severmun, const QString &Name, const QString &pass, const QString &phonemun,
                    const QString &msg, const QString &apiid, const QString &ShowT, const QString &about,
                    const AlertCommandLine::Ended &ended)
{
    // Called only for its effect: the first alert loads the window hidden.
    korva::form<Form9>();
    // The window mode (normal for a test, minimized otherwise) has no
    // counterpart here: TXTSEND itself shows a window only in test mode,
    // and that window stays until the user closes it, however long.
    // The line holds the gateway's password: it goes on TXTSEND's standard
    // input, never into the process list.
    AlertCommandLine::startWithLineOnInput(QStringLiteral("\\TXTSEND.exe"),
                                           SmsCommandLine(severmun, Name, pass, phonemun, msg, apiid, ShowT), about,
                                           ended,
                                           ShowT == TestMode ? AlertCommandLine::WatchedToTheEnd
                                                             : AlertCommandLine::PatienceMs);
}

void Form9::applyTexts()
{
    Label1(0)->setCaption(language::LangText[179]);
    Label1(1)->setCaption(language::LangText[180]);
    // The api_id label is the same in every language, so it does not come from the table.
    Label1(2)->setCaption(QStringLiteral("api_id"));
    Label1(3)->setCaption(language::LangText[181]);
    Label1(4)->setCaption(language::LangText[182]);
    centreStripCaptions();
    for (int i = 0; i < 3; ++i)
        language::AlertGridTitle[i] = language::LangText[143 + i];
    setTestCaption(language::LangText[165]);
    setCaption(language::LangText[212]);
    Command2->setCaption(language::LangText[261]);
}

void Form9::onLoad()
{
    korva::forms().setFormOpen(Number, true);
    paintCaptionStrips();
    // The entries go in by gateway number, so the list index equals that number; selecting 1
    // matches the initial value of Gateway.
    for (const QString &entry : GatewayEntries)
        Combo1->AddItem(entry);
    Combo1->setListIndex(ApiIdGateway);
    setUpGrid();
    language::SetLanguageText(Number);
    finishLoad();
}

void Form9::onActivate()
{
    closeEditor(false);
    putGridHeadings();
    const DataCenter::Settings &s = DataCenter::settings();
    // A stored gateway the list does not have selects nothing.
    Combo1->setListIndex(s.SmsProvider >= 0 && s.SmsProvider < Combo1->ListCount() ? s.SmsProvider : -1);
    Text3->setText(s.SmsUser);
    Text5->setText(s.SmsPass);
    Text1->setText(s.SmsApiId);
    Text6->setText(s.SmsPhone);
    fillGrid(s.SmsOn, s.SmsText);
}

void Form9::Combo1_Click()
{
    // With nothing selected the index is -1, so Text1 hides and Gateway becomes -1.
    Text1->setVisible(Combo1->ListIndex() == ApiIdGateway);
    Gateway = qint16(Combo1->ListIndex());
}

void Form9::Command2_Click()
{
    if (!fieldsHold({Text3, Text1, Text5, Text6}, true))
        return;
    DataCenter::Settings &s = DataCenter::settings();
    // -1 is stored when no gateway is selected.
    s.SmsProvider = qint16(Combo1->ListIndex());
    s.SmsUser = Text3->Text();
    s.SmsPass = Text5->Text();
    s.SmsApiId = Text1->Text();
    s.SmsPhone = Text6->Text();
    readGrid(s.SmsOn, s.SmsText);
    if (SettingsSave::saveConfigOrTell())
        Unload();
}

void Form9::sendTest()
{
    SendTestMsg();
}

void Form9::SendTestMsg()
{
    // Gateway is -1 when nothing is selected, and then the test button does nothing at all, with
    // no message.
    if (Gateway != 0 && Gateway != ApiIdGateway)
        return;
    QList<korva::TextBox *> values{Text3, Text5, Text6};
    // Inserted at position 1 so the order matches OK's list; gateway 0 skips the api_id box.
    if (Gateway == ApiIdGateway)
        values.insert(1, Text1);
    if (!fieldsHold(values, false))
        return;
    // The third value is TXTSEND's exit status for an outcome that is not known.
    startTest({TestNotSentRow, TestSentRow, OutcomeUnknownExit}, [this](const AlertCommandLine::Ended &ended) {
        SendMsg(Gateway, Text3->Text(), Text5->Text(), Text6->Text(), TestText,
                Gateway == ApiIdGateway ? Text1->Text() : QString(), TestMode, QString(), ended);
    });
}

void Form9::gridScrolled()
{
    placeEditorLeft();
}

void Form9::Text7_Change()
{
    // Counted in UCS-4 code points, so a character outside the BMP counts once and not as two
    // UTF-16 units.
    const QList<uint> characters = Text7->Text().toUcs4();
    // One character above 0x7F lowers the limit for the whole text. For example, 100 ASCII letters
    // fit, but adding one "é" gives 101 characters, which is over 70, so the text is cut to 70.
    const bool wide = std::any_of(characters.begin(), characters.end(), [](uint c) { return c > 0x7F; });
    const int limit = wide ? WideTextLimit : TextLimit;
    if (characters.size() > limit) {
        korva::MsgBox(TooMuchWord);
        // The cut runs this rule again, which writes the shorter text.
        Text7->setText(QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), limit));
    }
    writeEditedCell();
}
