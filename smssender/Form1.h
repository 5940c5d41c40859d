#pragma once

#include "smssender/SmsTexts.h"

#include <QImage>
#include <QWidget>

class QLabel;

namespace txtsend {

// TXTSEND's window: a frameless strip with the status line, the progress
// bar and the OK button. It can be dragged by the status line or the
// background; releasing OK asks to end the program.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    static constexpr int FrameWidth = 1;  // the thin frame around the background

    explicit Form1(const SmsTexts &texts, QWidget *parent = nullptr);

    void setStatus(const QString &text);
    void ShowProgress(int percent);

    // The background as drawn now, progress bar included.
    const QImage &backgroundImage() const { return m_background; }

signals:
    void okReleased();
    void closedBySystem();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *label(const QString &name, QWidget *parent, const QRect &place);
    void startMove();

    QImage m_background;
    const QImage m_bar;       // Picture13
    const QImage m_okNormal;  // Picture8
    const QImage m_okPressed; // Picture9
    QLabel *m_picture6;
    QLabel *m_label2;
    QLabel *m_picture7;
    QLabel *m_label5;
};

} // namespace txtsend
