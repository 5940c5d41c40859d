/*
 * The documents window: a list of document titles, a note and one open button. Double-clicking the
 * list or releasing the button passes the selected index to showpdf. showpdf reads the document's
 * path from a language row and reports a missing file or a missing program through the messages
 * that fillDocErrorText keeps current. The button's released position is recorded in onLoad, and
 * pressing shifts it from that position.
 */
#include "mainwindow/Form17.h"

#include "core/ProgramState.h"
#include "mainwindow/BlackToolWindow.h"
#include "mainwindow/DocumentOpener.h"
#include "mainwindow/Language.h"
#include "mainwindow/PictureButton.h"
#include "platform/MsgBox.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormRegistry.h"

namespace {

// Window and controls, in twips.
constexpr int ClientWidth = 5700;
constexpr int ClientHeight = 2940;
constexpr int ButtonWidth = 1800;    // 120 x 34 pixels
constexpr int ButtonHeight = 510;

// Maps a showpdf index to the language row that holds that document's path.
constexpr int DocumentRows[2] = {309, 310};

} // namespace

Form17::Form17() : korva::Form(Number)
{
    BlackToolWindow::apply(*this);
    setClientSize(ClientWidth, ClientHeight);

    PictureButton::addFaces(Picture2, this, ButtonWidth, ButtonHeight);

    List1 = new korva::ListBox(this, QStringLiteral("List1"));
    // ClientWidth - 480 leaves a 240-twip margin on each side.
    List1->Move(240, 240, ClientWidth - 480, 780);
    QPalette colours = List1->palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Text, Qt::white);
    List1->setPalette(colours);
    List1->setFont(korva::programFont(11));
    List1->onDblClick = [this] { showpdf(static_cast<qint16>(List1->ListIndex())); };

    Label1 = new korva::Label(this, QStringLiteral("Label1"));
    Label1->Move(240, 1200, ClientWidth - 480, 720);
    Label1->setTransparent(true);
    Label1->setForeColor(Qt::white);
    Label1->setWordWrap(true);

    Picture1 = PictureButton::addBox(this, QStringLiteral("Picture1"));
    // Centred horizontally: (5700 - 1800) / 2 = 1950.
    Picture1->Move((ClientWidth - ButtonWidth) / 2, 2100, ButtonWidth, ButtonHeight);
    Picture1->setPicture(Picture2(1)->Picture());
    Picture1->onMouseDown = [this](int, int, float, float) { Picture1_MouseDown(); };
    Picture1->onMouseUp = [this](int, int, float, float) { Picture1_MouseUp(); };
    Label2 = PictureButton::addCaption(Picture1, QStringLiteral("Label2"));

    language::registerWindowTexts(Number, [] { korva::form<Form17>().applyTexts(); });
}

void Form17::fillDocErrorText()
{
    language::DocErrorText[0] = language::LangText[303];
    language::DocErrorText[1] = language::LangText[304];
}

void Form17::applyTexts()
{
    fillDocErrorText();
    language::DocTitleText[0] = language::LangText[306];
    language::DocTitleText[1] = language::LangText[308];
    Label1->setCaption(language::LangText[311]);
    Label2->setCaption(language::OKStr);
}

void Form17::onLoad()
{
    language::SetLanguageText(Number);
    List1->AddItem(language::DocTitleText[0]);
    List1->setListIndex(0);
    // These are recorded once per load, before any press. Pressing moves the button relative to
    // them and releasing moves it back, so repeated presses never drift.
    m_buttonLeft = static_cast<float>(Picture1->Left());
    m_buttonTop = static_cast<float>(Picture1->Top());
    PictureButton::centre(*Label2, *Picture1);
}

void Form17::Picture1_MouseDown()
{
    Picture1->setPicture(Picture2(0)->Picture());
    // With PressShift 10, the button moves from (1950, 2100) to (1960, 2110) while held.
    Picture1->Move(m_buttonLeft + PressShift, m_buttonTop + PressShift);
}

void Form17::Picture1_MouseUp()
{
    Picture1->setPicture(Picture2(1)->Picture());
    Picture1->Move(m_buttonLeft, m_buttonTop);
    showpdf(static_cast<qint16>(List1->ListIndex()));
}

void Form17::showpdf(qint16 Index)
{
    // Any other index, including a negative one, does nothing; this check also keeps the
    // DocumentRows lookup in bounds.
    if (Index != 0 && Index != 1)
        return;
    switch (DocumentOpener::open(language::LangText[DocumentRows[Index]])) {
    case DocumentOpener::Result::FileNotFound:
        korva::MsgBox(language::DocErrorText[0], korva::vbOKOnly, Program::AppName);
        break;
    case DocumentOpener::Result::NoAssociation:
        korva::MsgBox(language::DocErrorText[1], korva::vbOKOnly, Program::AppName);
        break;
    case DocumentOpener::Result::Opened:
    // A document that opened, or failed for any other reason, shows no message.
    case DocumentOpener::Result::Failed:
        break;
    }
}
