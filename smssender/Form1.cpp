#include "smssender/Form1.h"

#include "smssender/Linepsent.h"
#include "smssender/TxtsendPictures.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWindow>

namespace txtsend {

namespace {

constexpr QRect StatusLinePlace(32, 8, 289, 17);
constexpr QPoint OkButtonPlace(400, 33);
constexpr QPoint BarPlace(27, 27);

// Places on the background count from inside its frame.
QRect insideFrame(const QRect &place)
{
    return place.translated(Form1::FrameWidth, Form1::FrameWidth);
}

} // namespace

Form1::Form1(const SmsTexts &texts, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_background(TxtsendPictures::background())
    , m_bar(TxtsendPictures::bar())
    , m_okNormal(TxtsendPictures::okNormal())
    , m_okPressed(TxtsendPictures::okPressed())
{
    setObjectName(QStringLiteral("Form1"));
    const QSize outer = m_background.size() + QSize(2 * FrameWidth, 2 * FrameWidth);
    m_picture6 = label(QStringLiteral("Picture6"), this, QRect(QPoint(0, 0), outer));
    m_picture6->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_picture6->setLineWidth(FrameWidth);
    m_picture6->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_picture6->setPixmap(QPixmap::fromImage(m_background));
    setFixedSize(outer);

    m_label2 = label(QStringLiteral("Label2"), m_picture6, insideFrame(StatusLinePlace));
    m_label2->setText(texts.startStatus);

    m_picture7 = label(QStringLiteral("Picture7"), m_picture6, insideFrame(QRect(OkButtonPlace, m_okNormal.size())));
    m_picture7->setPixmap(QPixmap::fromImage(m_okNormal));
    m_label5 = label(QStringLiteral("Label5"), m_picture7, QRect(QPoint(0, 0), m_okNormal.size()));
    m_label5->setAlignment(Qt::AlignCenter);
    m_label5->setText(texts.okCaption);
    // The caption reacts like the button under it.
    m_label5->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_picture6->installEventFilter(this);
    m_label2->installEventFilter(this);
    m_picture7->installEventFilter(this);
}

QLabel *Form1::label(const QString &name, QWidget *parent, const QRect &place)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(place);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

void Form1::setStatus(const QString &text)
{
    m_label2->setText(text);
}

void Form1::ShowProgress(int percent)
{
    linepsent(BarPlace.x(), BarPlace.y(), percent, m_background, m_bar);
    m_picture6->setPixmap(QPixmap::fromImage(m_background));
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (watched == m_picture7) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_picture7->setPixmap(QPixmap::fromImage(m_okPressed));
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            m_picture7->setPixmap(QPixmap::fromImage(m_okNormal));
            emit okReleased();
            return true;
        }
    } else if (watched == m_label2) {
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            startMove();
            return true;
        }
    } else if (watched == m_picture6) {
        if (event->type() == QEvent::MouseMove && mouse->buttons() == Qt::LeftButton) {
            startMove();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::startMove()
{
    if (QWindow *window = windowHandle())
        window->startSystemMove();
}

void Form1::closeEvent(QCloseEvent *event)
{
    emit closedBySystem();
    event->accept();
}

} // namespace txtsend
