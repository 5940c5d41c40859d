/*
 * Builds the e-mail alert window on AlertWindow and offers the static alert mail that runs Sendrel
 * without waiting for it. onActivate fills the six boxes and the grid from the shared settings. OK
 * checks the fields and the length of every mail that could go out, then writes the settings and
 * saves them. The test button runs the same checks for the test mail only, then hands startTest a
 * launcher that builds Sendrel's argument from the boxes. Text7 is the grid's cell editor, and its
 * key and focus handlers decide whether an edit reaches the cell.
 */
#include "settings/Form5.h"

#include "core/DataCenterConfig.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "mainwindow/Language.h"
#include "platform/VbRuntime.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/KeyCodes.h"
#include "settings/AlertCommandLine.h"
#include "settings/SettingsPictures.h"
#include "settings/SettingsSave.h"
#include "web/WebSever.h"

#include <algorithm>
#include <limits>

using korva::vb::Trim;

namespace {

// mailsFit measures with the same body that SendTestMail sends, so the check and the mail always
// match.
const QString TestBody = QStringLiteral("TEST OK");
constexpr int TooLongRow = 285;
constexpr int TestNotSentRow = 325;
constexpr int TestSentRow = 327;

} // namespace

Form5::Form5()
    : AlertWindow({Number, 12270, 8445, 360,
                   {{120, 1200}, {120, 1680}, {4440, 1680}, {120, 2160}, {4440, 2160}, {120, 2640}},
                   3000, QRectF(0, 3120, 12255, 5295), QRectF(10560, 8520, 1455, 495), QStringLiteral("Picture10"),
                   SettingsPictures::MailEmblem, 900, 30})
{
    Text1 = addBox(QStringLiteral("Text1"), 2640, 1200, 2895);
    Text3 = addBox(QStringLiteral("Text3"), 2640, 1680, 1695);
    Text2 = addBox(QStringLiteral("Text2"), 6960, 1680, 5415);
    Text5 = addBox(QStringLiteral("Text5"), 2640, 2160, 1695);
    Text4 = addBox(QStringLiteral("Text4"), 6960, 2160, 5415);
    Text6 = addBox(QStringLiteral("Text6"), 2640, 2640, 11055);
    // Only the four wider boxes are listed here; the name boxes Text3 and Text5 are not.
    m_stretchedBoxes = {Text1, Text2, Text4, Text6};

    // Return and leaving the editor write the edit into the cell, and Esc drops it.
    Text7->onKeyPress = [this](int &KeyAscii) { Text7_KeyPress(KeyAscii); };
    Text7->onLostFocus = [this] { Text7_LostFocus(); };
    Command2->onClick = [this] { Command2_Click(); };

    // The lambda looks up the registry's instance each time instead of capturing this.
    language::registerWindowTexts(Number, [] { korva::form<Form5>().applyTexts(); });
}

QString Form5::MailCommandLine(const QString &inHostName, const QString &inFromName, const QString &inFromMail,
                               const QString &inToName, const QString &inToMail, const QString &inMailSubject,
                               const QString &body, const QString &kind)
{
    // The language index text is always the ninth field; alerts and tests share this order, so
    // mailsFit measures exactly the argument that start gets.
    return AlertCommandLine::bracketed({inHostName, inFromName, inFromMail, inToName, inToMail, inMailSubject,
                                        body, kind, DataCenter::GetLanguageIndexText()});
}

QString Form5::ServerLink(const QString &address)
{
    // For example, a body "X" becomes "X", two CR LF pairs, then the address, which ends the mail
    // as a paragraph of its own.
    return QStringLiteral("\r\n\r\n") + address;
}

QString Form5::AlertBody(const QString &SendMsg)
{
    // The address the web server listens on now: none while it does not
    // serve (switched off, failed to start), and the port it started on,
    // not one changed in Settings since (that one takes effect at the next
    // start). None either in a mail of the orderly end ("Program closed"):
    // the server stops right after it, and nothing listens there any more.
    if (WebSever::ServerURL.isEmpty() || Program::ProgramEnding)
        return SendMsg;
    return SendMsg + ServerLink(WebSever::ServerURL);
}

void Form5::mailto(const QString &inHostName, const QString &inFromName, const QString &inFromMail,
                   const QString &inToName, const QString &inToMail, const QString &inMailSubject,
                   const QString &SendMsg, const AlertCommandLine::Ended &ended)
{
    // Called only for its effect: the first alert loads the window hidden.
    korva::form<Form5>();
    AlertCommandLine::start(QStringLiteral("\\Sendrel.exe"),
                            MailCommandLine(inHostName, inFromName, inFromMail, inToName, inToMail, inMailSubject,
                                            AlertBody(SendMsg), QStringLiteral("F")),
                            ended);
}

void Form5::applyTexts()
{
    // The six labels take language rows 125 to 130 in turn.
    for (int i = 0; i < 6; ++i)
        Label1(i)->setCaption(language::LangText[125 + i]);
    centreStripCaptions();
    // Form9 writes the same shared titles from the same rows 143 to 145, so either window leaves
    // identical grid titles.
    for (int i = 0; i < 3; ++i)
        language::AlertGridTitle[i] = language::LangText[143 + i];
    setTestCaption(language::SendTestStr);
    setCaption(language::LangText[208]);
    Command2->setCaption(language::LangText[261]);
}

void Form5::onLoad()
{
    korva::forms().setFormOpen(Number, true);
    paintCaptionStrips();
    setUpGrid();
    language::SetLanguageText(Number);
    finishLoad();
}

void Form5::onActivate()
{
    // Any edit still open from an earlier showing is dropped before the grid is refilled from the
    // settings.
    closeEditor(true);
    putGridHeadings();
    const DataCenter::Settings &s = DataCenter::settings();
    Text1->setText(s.MailHost);
    Text3->setText(s.MailFromName);
    Text2->setText(s.MailFromAddr);
    Text5->setText(s.MailToName);
    Text4->setText(s.MailToAddr);
    Text6->setText(s.MailSubject);
    fillGrid(s.MailOn, s.MailText);
}

QList<korva::TextBox *> Form5::boxes() const
{
    // Reading order of the window, left before right on each row, which fieldsHold and the
    // longest-box search in mailsFit both follow.
    return {Text1, Text3, Text2, Text5, Text4, Text6};
}

bool Form5::mailsFit(bool alerts)
{
    const QString message = language::LangText[TooLongRow] + QLatin1Char(' ')
                            + QString::number(AlertCommandLine::MaxArgumentBytes);
    // Uses the untrimmed box texts; the test mail trims five of them, and trimming only shortens,
    // so a mail that passes here also fits when sent.
    const auto fits = [this](const QString &subject, const QString &body, const QString &kind) {
        return AlertCommandLine::fitsOneArgument(MailCommandLine(Text1->Text(), Text3->Text(), Text2->Text(),
                                                                 Text5->Text(), Text4->Text(), subject, body, kind));
    };
    if (!fits(Text6->Text(), TestBody, QStringLiteral("T"))) {
        const QList<korva::TextBox *> all = boxes();
        // max_element returns the first of equal maxima, so on a tie the box earliest in boxes()
        // order gets the focus.
        refuse(message, *std::max_element(all.begin(), all.end(), [](korva::TextBox *a, korva::TextBox *b) {
            return a->Text().size() < b->Text().size();
        }));
        return false;
    }
    // The test button needs only the test mail to fit; the grid texts are checked on OK.
    if (!alerts)
        return true;
    // Room is kept for the longest server link: the web server may be
    // switched on, and the address change, after this window has closed.
    const QString longestLink = ServerLink(QStringLiteral("http://255.255.255.255:%1/index.htm")
                                               .arg(std::numeric_limits<qint16>::max()));
    // Row 0 holds the headings, so row r is event r-1, whose name becomes the subject. Rows whose
    // mail is off are skipped and may hold text of any length.
    for (int r = 1; r < GridRows; ++r) {
        if (MSFlexGrid1->TextMatrix(r, OnCol) != Yes)
            continue;
        if (!fits(language::EventTypeName[r - 1], MSFlexGrid1->TextMatrix(r, TextCol) + longestLink,
                  QStringLiteral("F"))) {
            // The first row found too long stops the check, and the focus goes onto its text cell.
            refuseCell(message, r);
            return false;
        }
    }
    return true;
}

void Form5::Command2_Click()
{
    // Nothing is written to the settings unless both checks pass.
    if (!fieldsHold(boxes(), true) || !mailsFit(true))
        return;
    DataCenter::Settings &s = DataCenter::settings();
    s.MailHost = Text1->Text();
    s.MailFromName = Text3->Text();
    s.MailFromAddr = Text2->Text();
    s.MailToName = Text5->Text();
    s.MailToAddr = Text4->Text();
    s.MailSubject = Text6->Text();
    readGrid(s.MailOn, s.MailText);
    // The window closes only after a successful save.
    if (SettingsSave::saveConfigOrTell())
        Unload();
}

void Form5::sendTest()
{
    SendTestMail();
}

void Form5::SendTestMail()
{
    if (!fieldsHold(boxes(), false) || !mailsFit(false))
        return;
    startTest({TestNotSentRow, TestSentRow}, [this](const AlertCommandLine::Ended &ended) {
        AlertCommandLine::start(QStringLiteral("\\Sendrel.exe"),
                                MailCommandLine(Text1->Text(), Trim(Text3->Text()), Trim(Text2->Text()),
                                                Trim(Text5->Text()), Trim(Text4->Text()), Trim(Text6->Text()),
                                                TestBody, QStringLiteral("T")),
                                ended);
    });
}

void Form5::gridScrolled()
{
    placeEditorLeft();
    // Form9 moves only the left edge; this window also refits the editor's width.
    placeEditorWidth();
}

void Form5::Text7_KeyPress(int &KeyAscii)
{
    if (KeyAscii == korva::vbKeyReturn) {
        // Zeroing KeyAscii keeps Return from going any further.
        KeyAscii = 0;
        writeEditedCell();
        closeEditor(false);
    } else if (KeyAscii == korva::vbKeyEscape) {
        KeyAscii = 0;
        closeEditor(true);
    }
}

void Form5::Text7_LostFocus()
{
    // Esc drops the edit; the focus going to another program or a message
    // box leaves the editor as it is.
    if (m_discardEdit || !isActiveWindow())
        return;
    writeEditedCell();
    closeEditor(false);
}
