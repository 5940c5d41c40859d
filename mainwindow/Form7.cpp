#include "mainwindow/Form7.h"

#include "core/DataCenterConfig.h"
#include "core/ErrorLine.h"
#include "mainwindow/BlackToolWindow.h"
#include "mainwindow/Language.h"
#include "mainwindow/LanguageTable.h"
#include "platform/MsgBox.h"
#include "platform/VbRuntime.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormRegistry.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <exception>
#include <functional>
#include <utility>

namespace {

struct LanguageButton {
    const char16_t *name;      // in the language's own script
    const char *primaryFamily; // the font that draws that script
};

constexpr std::array<LanguageButton, 3> LanguageButtons{{
    {u"ENGLISH", "DejaVu Sans"},
    {u"繁體中文", "Noto Sans CJK TC"},
    {u"简体中文", "Noto Sans CJK SC"},
}};

// Windows whose texts follow a language change while they are open. The
// chooser itself has just been unloaded; the error list, the web access log,
// About and the documents keep their texts until they are opened again.
constexpr std::array<int, 13> RefreshedWindows{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14};

// The message boxes' buttons by their answers, with their language rows.
constexpr std::array<std::pair<int, int>, 4> BoxButtonRows{{
    {korva::vbOK, 82}, {korva::vbCancel, 83}, {korva::vbYes, 355}, {korva::vbNo, 356}}};

// A step of the loader that fails is passed over; the next one runs.
void skippingFailure(const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &) {
    }
}

} // namespace

Form7::Form7()
    : korva::Form(Number)
{
    setObjectName(QStringLiteral("Form7"));
    BlackToolWindow::apply(*this);
    setCaption(QString());
    setWidth(WindowWidth);
    setHeight(WindowHeight);

    for (int i = 0; i < int(ButtonLeft.size()); ++i) {
        auto *button = Picture1.add(new korva::PictureBox(this, QStringLiteral("Picture1"), i));
        button->setAutoSize(true);
        button->Move(ButtonLeft[i], ButtonTop);
        button->onClick = [this, i] { Picture1_Click(i); };
    }
}

void Form7::showEvent(QShowEvent *event)
{
    // The faces are drawn when the window is first seen: the start-up loads
    // it only to load the language, and drawing the names would load the
    // Chinese fonts into a monitor that may never show a window.
    for (int i = 0; i < Picture1.count(); ++i) {
        if (Picture1(i)->Picture().isNull())
            Picture1(i)->setPicture(buttonPicture(i));
    }
    korva::Form::showEvent(event);
}

QImage Form7::buttonPicture(int index)
{
    const LanguageButton &language = LanguageButtons.at(index);
    QImage face(ButtonPictureWidth, ButtonPictureHeight, QImage::Format_RGB32);
    QPainter p(&face);
    QLinearGradient shade(0, 0, 0, ButtonPictureHeight);
    shade.setColorAt(0, QColor(92, 92, 92));
    shade.setColorAt(1, QColor(28, 28, 28));
    p.fillRect(face.rect(), shade);
    p.setPen(QColor(170, 170, 170));
    p.drawRect(face.rect().adjusted(0, 0, -1, -1));

    QFont font = korva::programFont(10);
    QStringList families{QString::fromLatin1(language.primaryFamily)};
    for (const QString &family : font.families())
        if (!families.contains(family))
            families << family;
    font.setFamilies(families);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(face.rect(), Qt::AlignCenter, QString::fromUtf16(language.name));
    return face;
}

void Form7::onLoad()
{
    korva::forms().setFormOpen(Number, true);
}

void Form7::onUnload(bool &)
{
    korva::forms().setFormOpen(Number, false);
}

void Form7::Loadlanguage(qint16 Index)
{
    skippingFailure([Index] {
        const QString unreadable = LanguageTable::copyColumn(Index, language::LangText);
        if (unreadable.isEmpty())
            return;
        // Without the table every window would be blank: the English texts
        // compiled into the program stand in, and the user learns why.
        LanguageTable::copyBuiltInEnglish(language::LangText);
        const QString text = QStringLiteral("The language table %1 cannot be read (%2); the texts are shown in English.")
                                 .arg(QDir::toNativeSeparators(LanguageTable::path()), unreadable);
        ErrorLine::addText(text);
        korva::MsgBox(text, korva::vbOKOnly | korva::vbExclamation);
    });
    korva::preferSimplifiedChinese(Index == SimplifiedChinese);
    for (const auto &[answer, row] : BoxButtonRows)
        korva::setButtonText(answer, language::LangText[row]);
    skippingFailure([] { language::SetLanguageText(0); });
    skippingFailure([] { language::SetLanguageText(12); });
    Unload();
}

void Form7::Picture1_Click(int Index)
{
    qint16 chosen = qint16(Index);
    DataCenter::SetLanguage(chosen);
    // Unloads this window; it is deleted only once control is back in the
    // event loop, so the rest of this handler still runs on it.
    Loadlanguage(korva::vb::CInt(korva::vb::Val(DataCenter::GetLanguageIndexText())));
    for (int n : RefreshedWindows) {
        if (korva::forms().FormOpen(n))
            language::SetLanguageText(n);
    }
    try {
        DataCenter::SaveConfig();
    } catch (const std::exception &e) {
        // The new language holds for this run; say why it will not return
        // with the next start.
        ErrorLine::addText(QString::fromLocal8Bit(e.what()));
    }
}
