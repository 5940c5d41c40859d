#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QMessageBox;

namespace korva {

// Buttons, icons and default-button flags of the old message box.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

// Answers.
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

// A modal box on a desktop. Headless (KORVA_HEADLESS=1, an offscreen or
// minimal Qt platform, or no widget application) the text goes to the error
// list and standard error as one line (its line breaks become blanks) and
// the default button answers at once;
// KORVA_HEADLESS=0 shows the box even on an offscreen platform. When a
// MsgBoxRecorder is installed it records the box and gives its answer.
// Without a title the box carries the program's default title (the
// application name); a given title is used as it is, an empty one too.
int MsgBox(const QString &prompt, int buttons = vbOKOnly);
int MsgBox(const QString &prompt, int buttons, const QString &title);

// The box MsgBox shows on a desktop, built but not shown, for a look at it
// where nobody answers (a screenshot).
std::unique_ptr<QMessageBox> messageBox(const QString &prompt, int buttons, const QString &title);

// The caption of a button (by its answer: vbOK, vbYes...) in the user's
// language; an empty text gives the button back its standard caption.
void setButtonText(int answer, const QString &text);

// True when no person can answer a box.
bool isHeadless();

// The answer the box gives when nobody is there: its default button.
int defaultAnswer(int buttons);

// Test helper: while alive, every MsgBox is recorded and answered with the
// preset answer (or the next queued one) without showing anything.
class MsgBoxRecorder
{
public:
    struct Entry {
        QString prompt;
        QString title;
        int buttons = 0;
    };

    explicit MsgBoxRecorder(int answer = vbOK);
    ~MsgBoxRecorder();
    MsgBoxRecorder(const MsgBoxRecorder &) = delete;
    MsgBoxRecorder &operator=(const MsgBoxRecorder &) = delete;

    void setAnswer(int answer);
    // Answers used one by one before the preset answer.
    void queueAnswer(int answer);
    const QList<Entry> &entries() const;
    QStringList prompts() const;
    void clear();

private:
    int answerFor(const QString &prompt, int buttons, const QString &title);

    QList<Entry> m_entries;
    QList<int> m_queued;
    int m_answer;
    std::function<int(const QString &, int, const QString &)> m_previous;
};

} // namespace korva
