#include "smssender/Form1.h"

#include "smssender/Linepsent.h"
#include "smssender/TxtsendPictures.h"

#include "platform/forms/MouseEvents.h"
#include "platform/forms/TextExtent.h"

#include <QFontMetrics>
#include <QWindow>

namespace txtsend {

namespace {

// The status line, on the background above the progress bar, as wide as
// the window lets it: the OK button stands lower, beside the bar. A text
// that fits takes one line at the design's place; a longer one the strip
// above the bar, clear of the window's edge and of the bar (a long host
// name after a failure), in lines of a font as much smaller as they need.
constexpr int StatusLeft = 32;
constexpr int StatusWidth = 440;
constexpr int OneLineTop = 8;
constexpr int LinesTop = 3;
constexpr int BarLeft = 27;
constexpr int BarTop = 27;
constexpr int StatusBottom = BarTop - 3;
constexpr qreal SmallestPointSize = 6;

bool fitsIn(const QFont &font, const QString &text, int height)
{
    const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, StatusWidth, 100000), Qt::TextWordWrap, text);
    return needed.width() <= StatusWidth && needed.height() <= height;
}

} // namespace

Form1::Form1(const SmsTexts &texts)
    : Form(Number, korva::ScaleMode::Pixels)
{
    setBorderStyle(korva::BorderStyle::None);

    Picture8 = holder(QStringLiteral("Picture8"), TxtsendPictures::okNormal());
    Picture9 = holder(QStringLiteral("Picture9"), TxtsendPictures::okPressed());
    Picture13 = holder(QStringLiteral("Picture13"), TxtsendPictures::bar());

    Picture6 = new korva::PictureBox(this, QStringLiteral("Picture6"));
    Picture6->setBorder(true);
    Picture6->setAutoSize(true);
    Picture6->setPicture(TxtsendPictures::background());
    Picture6->Move(0, 0);
    setClientSize(Picture6->Width(), Picture6->Height());

    Label2 = new korva::Label(Picture6, QStringLiteral("Label2"));
    Label2->setTransparent(true);
    Label2->setForeColor(Qt::white);
    setStatus(texts.startStatus);

    Picture7 = new korva::PictureBox(Picture6, QStringLiteral("Picture7"));
    Picture7->Move(400, 33, 72, 32);
    Picture7->setPicture(Picture8->Picture());

    Label5 = new korva::Label(Picture7, QStringLiteral("Label5"));
    Label5->Move(0, 8, 72, 17);
    Label5->setAlignment(korva::Label::Center);
    Label5->setTransparent(true);
    Label5->setForeColor(Qt::white);
    Label5->setCaption(texts.okCaption);

    Label2->onMouseDown = [this](int button, int, float, float) {
        if (button == korva::vbLeftButton)
            startMove();
    };
    Picture6->onMouseMove = [this](int button, int, float, float) {
        if (button == korva::vbLeftButton)
            startMove();
    };
    // The caption reacts like the button under it.
    for (korva::MouseEvents *ok : std::initializer_list<korva::MouseEvents *>{Picture7, Label5}) {
        ok->onMouseDown = [this](int, int, float, float) { okDown(); };
        ok->onMouseUp = [this](int, int, float, float) { okUp(); };
    }
}

korva::PictureBox *Form1::holder(const QString &name, const QImage &picture)
{
    auto *box = new korva::PictureBox(this, name);
    box->setAutoSize(true);
    box->setPicture(picture);
    box->setVisible(false);
    return box;
}

void Form1::setStatus(const QString &text)
{
    Label2->setFont(QFont());   // the window's
    QFont font = Label2->font();
    const int top = korva::textPixelWidth(font, {text}) <= StatusWidth ? OneLineTop : LinesTop;
    while (!fitsIn(font, text, StatusBottom - top) && font.pointSizeF() > SmallestPointSize)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    Label2->setFont(font);
    Label2->Move(StatusLeft, top, StatusWidth, StatusBottom - top);
    Label2->setCaption(text);
}

void Form1::ShowProgress(int percent)
{
    // The bar's place as the background has it, then the part filled: a
    // bar that goes back shows only what it says now.
    const QImage &bar = Picture13->Picture();
    Picture6->copyPixels(TxtsendPictures::background(), QRegion(BarLeft, BarTop, bar.width(), bar.height()));
    linepsent(BarLeft, BarTop, percent, *Picture6, *Picture13);
}

void Form1::startMove()
{
    if (QWindow *window = windowHandle())
        window->startSystemMove();
}

void Form1::okDown()
{
    Picture7->setPicture(Picture9->Picture());
}

void Form1::okUp()
{
    Picture7->setPicture(Picture8->Picture());
    emit okReleased();
}

void Form1::onUnload(bool &)
{
    emit closedBySystem();
}

} // namespace txtsend
