/*
 * Maps the old numeric box codes onto QMessageBox: the low three bits choose the buttons, bits
 * 0x70 the icon, 256 and 512 the default button. MsgBox goes through showBox, which asks an
 * installed answerer first, then writes one line to ErrorList when headless, and otherwise runs a
 * modal box built by messageBox. MsgBoxRecorder installs itself as that answerer and puts the
 * previous one back when destroyed. Captions from setButtonText live in a static map and apply to
 * every box built afterwards.
 */
#include "platform/MsgBox.h"

#include "platform/ErrorList.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace korva {

namespace {
using Answerer = std::function<int(const QString &, int, const QString &)>;

Answerer &answerer()
{
    // Empty until a MsgBoxRecorder sets it; showBox tests it before anything else.
    static Answerer a;
    return a;
}

QMap<int, QString> &buttonTexts()
{
    // Keyed by answer, so one caption serves that button in every set.
    static QMap<int, QString> texts;
    return texts;
}

// The buttons of each button set, left to right, with their answers.
QList<std::pair<QMessageBox::StandardButton, int>> buttonSet(int buttons)
{
    // vbYesNo | vbQuestion | vbDefaultButton2 = 4 + 32 + 256 masks to 4: Yes and No. 6 and 7 fall
    // to the default, OK alone.
    switch (buttons & 7) {
    case vbOKCancel:
        return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
    case vbAbortRetryIgnore:
        return {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
    case vbYesNoCancel:
        return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
    case vbYesNo:
        return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
    case vbRetryCancel:
        return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
    default:
        return {{QMessageBox::Ok, vbOK}};
    }
}

int defaultIndex(int buttons, qsizetype count)
{
    // Button 3 wins when both bits are set; an index beyond the set, e.g. vbDefaultButton3 with
    // vbYesNo, falls back to the first button.
    const int index = (buttons & vbDefaultButton3) ? 2 : (buttons & vbDefaultButton2) ? 1 : 0;
    return index < count ? index : 0;
}

QMessageBox::Icon iconOf(int buttons)
{
    // vbExclamation (48) is 16 | 32, so the masked value is matched as a whole; 80 or 112 give no
    // icon.
    switch (buttons & 0x70) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int showModal(const QString &prompt, int buttons, const QString &title)
{
    const auto set = buttonSet(buttons);
    // exec returns the StandardButton pressed, matched back to its answer below.
    const int pressed = messageBox(prompt, buttons, title)->exec();
    for (const auto &b : set) {
        if (b.first == pressed)
            return b.second;
    }
    // Closed without a button: Cancel where there is one, else the default.
    for (const auto &b : set) {
        if (b.second == vbCancel)
            return vbCancel;
    }
    // Without Cancel, e.g. Yes/No closed by the window's own button, the default button answers.
    return defaultAnswer(buttons);
}
} // namespace

std::unique_ptr<QMessageBox> messageBox(const QString &prompt, int buttons, const QString &title)
{
    const auto set = buttonSet(buttons);
    auto box = std::make_unique<QMessageBox>(iconOf(buttons), title, prompt);
    QMessageBox::StandardButtons standard;
    for (const auto &b : set)
        standard |= b.first;
    box->setStandardButtons(standard);
    // defaultIndex keeps the index inside the set, so at() stays in range.
    box->setDefaultButton(set.at(defaultIndex(buttons, set.size())).first);
    for (const auto &b : set) {
        // Only answers with a non-empty caption change the button, so an empty one leaves the
        // standard caption.
        if (const QString text = buttonTexts().value(b.second); !text.isEmpty())
            box->button(b.first)->setText(text);
    }
    return box;
}

void setButtonText(int answer, const QString &text)
{
    buttonTexts().insert(answer, text);
}

bool isHeadless()
{
    // Without a QApplication no widget can be shown, whatever KORVA_HEADLESS says.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    const QString forced = qEnvironmentVariable("KORVA_HEADLESS");
    if (forced == QLatin1String("1"))
        return true;
    if (forced == QLatin1String("0"))
        return false; // boxes are shown even on an offscreen platform
    const QString platform = QGuiApplication::platformName();
    // Any other platform counts as one where a person can answer.
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

int defaultAnswer(int buttons)
{
    const auto set = buttonSet(buttons);
    // vbYesNoCancel | vbDefaultButton3 gives index 2, so vbCancel.
    return set.at(defaultIndex(buttons, set.size())).second;
}

namespace {
// ownTitle: the caller named the title (the error line then carries it).
int showBox(const QString &prompt, int buttons, const QString &title, bool ownTitle)
{
    // A recorder answers even on a desktop; nothing is shown or listed.
    if (answerer())
        return answerer()(prompt, buttons, title);
    if (isHeadless()) {
        // The box's lines are one line in the list and on standard error:
        // each line break, with the blanks around it, becomes one blank.
        static const QRegularExpression lineBreaks(QStringLiteral("[ \\t]*[\\r\\n]+[ \\t]*"));
        const QString text = QString(prompt).replace(lineBreaks, QStringLiteral(" "));
        // The title leads the line only when the caller gave one, so the application name never
        // does.
        const QString line = ownTitle && !title.isEmpty() ? title + QLatin1String(": ") + text : text;
        ErrorList::instance().addLine(line);
        // Headless, the box never waits: the default button answers at once.
        return defaultAnswer(buttons);
    }
    return showModal(prompt, buttons, title);
}
} // namespace

int MsgBox(const QString &prompt, int buttons)
{
    return showBox(prompt, buttons, QCoreApplication::applicationName(), false);
}

int MsgBox(const QString &prompt, int buttons, const QString &title)
{
    return showBox(prompt, buttons, title, true);
}

MsgBoxRecorder::MsgBoxRecorder(int answer)
    : m_answer(answer)
    , m_previous(answerer())
{
    // The lambda captures this; answerFor records the box and chooses the answer.
    answerer() = [this](const QString &prompt, int buttons, const QString &title) {
        return answerFor(prompt, buttons, title);
    };
}

MsgBoxRecorder::~MsgBoxRecorder()
{
    // Restores the answerer found at construction, so recorders must end in reverse order of
    // creation to leave the right one installed.
    answerer() = m_previous;
}

void MsgBoxRecorder::setAnswer(int answer)
{
    m_answer = answer;
}

void MsgBoxRecorder::queueAnswer(int answer)
{
    m_queued.append(answer);
}

const QList<MsgBoxRecorder::Entry> &MsgBoxRecorder::entries() const
{
    return m_entries;
}

QStringList MsgBoxRecorder::prompts() const
{
    QStringList result;
    for (const Entry &e : m_entries)
        result.append(e.prompt);
    return result;
}

void MsgBoxRecorder::clear()
{
    m_entries.clear();
    // Queued answers go too; the preset answer stays.
    m_queued.clear();
}

int MsgBoxRecorder::answerFor(const QString &prompt, int buttons, const QString &title)
{
    m_entries.append({prompt, title, buttons});
    // Queued answers go first, in order: with preset vbYes and queueAnswer(vbNo), the first box
    // gets vbNo, later ones vbYes.
    return m_queued.isEmpty() ? m_answer : m_queued.takeFirst();
}

} // namespace korva
