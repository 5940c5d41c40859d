#pragma once

#include "platform/forms/Control.h"

#include <QWidget>

namespace korva {

// A label: a caption drawn at the top of its box, wrapped at word
// boundaries; CR LF in a caption is a line break. With AutoSize the box
// takes the caption's size (its Width is then the caption's width, which the
// program uses to measure texts). Transparent labels show their container
// through. A right-justified caption keeps the ink of its last letter
// inside the box. Labels take their own mouse events.
class Label : public QWidget, public Control
{
    Q_OBJECT
public:
    enum Alignment { LeftJustify = 0, RightJustify = 1, Center = 2 };

    Label(Container *parent, const QString &name, int index = -1);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize);
    // With AutoSize and WordWrap the width stays and the height grows.
    void setWordWrap(bool wrap);
    Alignment alignment() const { return m_alignment; }
    void setAlignment(Alignment alignment);
    bool transparent() const { return m_transparent; }
    void setTransparent(bool transparent);
    void setBorder(bool border);
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor &color);
    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fit();
    int textFlags() const;

    QString m_caption;
    QColor m_backColor{240, 240, 240};
    QColor m_foreColor{0, 0, 0};
    Alignment m_alignment = LeftJustify;
    bool m_autoSize = false;
    bool m_wordWrap = false;
    bool m_transparent = false;
    bool m_border = false;
};

} // namespace korva
