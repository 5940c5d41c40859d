#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace korva {

// What a file dialog is opened with.
struct FileDialogRequest {
    QString title;
    // The preset: a folder to start in, or a file name.
    QString fileName;
    // Choices of file kinds as the old dialog wrote them: description and
    // pattern pairs joined by "|" ("CSV (*.csv)|*.csv|*.* (*.*)|*.*"); the
    // first is chosen at the start.
    QString filter;
};

// The dialog of a save: returns the path to write, or an empty text when
// the user cancels. Choosing a file that exists asks before it is replaced.
// Headless (see isHeadless in MsgBox.h) nobody can choose: it cancels at
// once. When a FileDialogRecorder is installed it records the request and
// gives its answer.
QString ShowSave(const FileDialogRequest &request, QWidget *parent = nullptr);

// The dialog's filter text for Qt: "CSV (*.csv);;*.* (*.*)". A description
// that does not end with its pattern in parentheses gets it appended.
QString qtNameFilters(const QString &filter);

// Test helper: while alive, every file dialog is recorded and answered with
// the next queued answer, else the preset one (an empty text cancels)
// without showing anything.
class FileDialogRecorder
{
public:
    explicit FileDialogRecorder(const QString &answer = QString());
    ~FileDialogRecorder();
    FileDialogRecorder(const FileDialogRecorder &) = delete;
    FileDialogRecorder &operator=(const FileDialogRecorder &) = delete;

    void setAnswer(const QString &answer);
    void queueAnswer(const QString &answer);
    const QList<FileDialogRequest> &requests() const { return m_requests; }

private:
    QList<FileDialogRequest> m_requests;
    QList<QString> m_queued;
    QString m_answer;
    std::function<QString(const FileDialogRequest &)> m_previous;
};

} // namespace korva
