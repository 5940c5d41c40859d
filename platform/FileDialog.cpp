/*
 * Shows the save dialog, or hands the request to a test answerer when one is installed. The
 * answerer is a single function slot. FileDialogRecorder fills it on construction and restores the
 * previous answerer on destruction, so recorders nest and must be destroyed in the reverse order
 * of their creation.
 */
#include "platform/FileDialog.h"

#include "platform/MsgBox.h"

#include <QFileDialog>

namespace korva {

namespace {

using Answerer = std::function<QString(const FileDialogRequest &)>;

Answerer &answerer()
{
    static Answerer a;
    return a;
}

} // namespace

QString qtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList choices;
    // The filter parts are read as description and pattern pairs; a trailing part without a
    // pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString pattern = parts[i + 1].trimmed();
        QString description = parts[i].trimmed();
        // Example: "CSV|*.csv" becomes "CSV (*.csv)", while "CSV (*.csv)|*.csv" stays as it is.
        if (!description.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')')))
            description += QStringLiteral(" (") + pattern + QLatin1Char(')');
        choices.append(description);
    }
    return choices.join(QStringLiteral(";;"));
}

QString ShowSave(const FileDialogRequest &request, QWidget *parent)
{
    // The answerer is checked before headless mode, so a recorder answers even when no dialog
    // could be shown.
    if (answerer())
        return answerer()(request);
    if (isHeadless())
        return {};
    QFileDialog dialog(parent, request.title, request.fileName, qtNameFilters(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Cancelling, or accepting with nothing selected, returns an empty path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

FileDialogRecorder::FileDialogRecorder(const QString &answer) : m_answer(answer), m_previous(answerer())
{
    // The lambda captures this, so the recorder must outlive every dialog call made while it is
    // installed.
    answerer() = [this](const FileDialogRequest &request) {
        m_requests.append(request);
        return m_queued.isEmpty() ? m_answer : m_queued.takeFirst();
    };
}

FileDialogRecorder::~FileDialogRecorder()
{
    answerer() = m_previous;
}

void FileDialogRecorder::setAnswer(const QString &answer)
{
    m_answer = answer;
}

void FileDialogRecorder::queueAnswer(const QString &answer)
{
    m_queued.append(answer);
}

} // namespace korva
