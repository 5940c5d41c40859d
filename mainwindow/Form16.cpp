/*
 * The About window: the constructor builds the emblem, the version label and two picture buttons
 * in twips. Both buttons take their faces from Picture2 (0 pressed, 1 released). applyTexts puts
 * the current language's texts on the window and is registered so it can run again after a
 * language change. Releasing the documents button opens Form17 and unloads this window; the close
 * button unloads it.
 */
#include "mainwindow/Form16.h"

#include "mainwindow/BlackToolWindow.h"
#include "mainwindow/DesignPictures.h"
#include "mainwindow/Form17.h"
#include "mainwindow/Language.h"
#include "mainwindow/PictureButton.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/LoadPicture.h"

namespace {

// Window and controls, in twips.
constexpr int ClientWidth = 5700;
constexpr int ClientHeight = 3150;
constexpr int ButtonWidth = 1800;    // 120 x 34 pixels
constexpr int ButtonHeight = 510;
constexpr int ButtonTop = 2280;
constexpr int CaptionRow = 270;   // "About"
constexpr int VersionRow = 288;   // "Version:"

} // namespace

// Each button starts on the released face, Picture2(1), and swaps faces itself.
Form16::Form16() : korva::Form(Number)
{
    BlackToolWindow::apply(*this);
    setClientSize(ClientWidth, ClientHeight);

    PictureButton::addFaces(Picture2, this, ButtonWidth, ButtonHeight);

    Emblem = new korva::PictureBox(this, QStringLiteral("Emblem"));
    Emblem->Move(360, 360, 1440, 1440);
    Emblem->setBackColor(Qt::black);
    Emblem->setPicture(korva::LoadPicture(QString::fromLatin1(DesignPictures::AboutEmblem)));

    Label1 = new korva::Label(this, QStringLiteral("Label1"));
    Label1->Move(2160, 600, 3300, 1200);
    Label1->setTransparent(true);
    Label1->setForeColor(Qt::white);
    QFont versionFont = korva::programFont(13);
    versionFont.setBold(true);
    Label1->setFont(versionFont);

    Picture1 = PictureButton::addBox(this, QStringLiteral("Picture1"));
    Picture1->Move(840, ButtonTop, ButtonWidth, ButtonHeight);
    Picture1->setPicture(Picture2(1)->Picture());
    Picture1->onMouseDown = [this](int, int, float, float) { Picture1_MouseDown(); };
    Picture1->onMouseUp = [this](int, int, float, float) { Picture1_MouseUp(); };
    Label2 = PictureButton::addCaption(Picture1, QStringLiteral("Label2"));

    Picture6 = PictureButton::addBox(this, QStringLiteral("Picture6"));
    Picture6->Move(3060, ButtonTop, ButtonWidth, ButtonHeight);
    Picture6->setPicture(Picture2(1)->Picture());
    // The caption gets the same handler below, so a click on the button's text also closes the
    // window.
    Picture6->onClick = [this] { Unload(); };
    Label3 = PictureButton::addCaption(Picture6, QStringLiteral("Label3"));
    Label3->onClick = [this] { Unload(); };

    // The callback reaches the window through the registry rather than capturing this, so it stays
    // usable after the window is unloaded and loaded again.
    language::registerWindowTexts(Number, [] { korva::form<Form16>().applyTexts(); });
}

void Form16::applyTexts()
{
    setCaption(language::LangText[CaptionRow]);
    // The version and two empty lines under it; a full-width colon keeps
    // its own room before the name.
    const QString &version = language::LangText[VersionRow];
    // A full-width colon (U+FF1A) already leaves room, so no space is added; otherwise "Version:"
    // becomes "Version: Korva 707".
    const QString gap = version.endsWith(QChar(0xFF1A)) ? QString() : QStringLiteral(" ");
    Label1->setCaption(version + gap + ProgramVersion + QStringLiteral("\r\n\r\n"));
    Label3->setCaption(language::OKStr);
    Label2->setCaption(language::LangText[305]);
    // Also refreshes the documents window's error messages, so showpdf speaks the current language
    // even when that window has not applied its own texts.
    Form17::fillDocErrorText();
}

void Form16::onLoad()
{
    language::SetLanguageText(Number);
    // Centring runs after the texts are set, so it works on this load's captions.
    PictureButton::centre(*Label3, *Picture6);
    PictureButton::centre(*Label2, *Picture1);
}

void Form16::Picture1_MouseDown()
{
    Picture1->setPicture(Picture2(0)->Picture());
}

void Form16::Picture1_MouseUp()
{
    Picture1->setPicture(Picture2(1)->Picture());
    // The pressed face is restored first, so the button looks released if the window is shown
    // again.
    korva::form<Form17>().Show();
    Unload();
}
