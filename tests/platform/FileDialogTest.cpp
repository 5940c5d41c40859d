// The save dialog: its filters, the test recorder, the headless answer and
// the real dialog asking before an existing file is replaced.
#include "platform/FileDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace korva;

namespace {

// The title, the starting file name, which the recorder shows to be "/tmp", and a filter written
// as pipe-separated description|pattern pairs.
const FileDialogRequest CsvRequest{QStringLiteral("Export"), QStringLiteral("/tmp"),
                                   QStringLiteral("CSV (*.csv)|*.csv|*.* (*.*)|*.*")};

// Runs `step` on the first visible top-level widget of type T once it shows.
template<class T> void whenShown(const std::function<void(T *)> &step)
{
    // Polls every 10 ms on the heap, because the widget opens inside a blocking call. The poll
    // stops and deletes itself on its first match, then runs the step inside that widget's event
    // loop.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // Hidden top-level widgets are skipped; only one that is visible counts as shown.
            if (auto *found = qobject_cast<T *>(w); found && found->isVisible()) {
                timer->stop();
                timer->deleteLater();
                step(found);
                return;
            }
        }
    });
    timer->start(10);
}

} // namespace

TEST(FileDialog, FiltersKeepTheirOrderAndGainMissingPatterns)
{
    // Pairs become "description (pattern)" joined by ";;". "Text" lacks its pattern and gains "
    // (*.txt)", while "CSV (*.csv)" already has one and is left as it is.
    EXPECT_EQ(qtNameFilters(CsvRequest.filter), QStringLiteral("CSV (*.csv);;*.* (*.*)"));
    EXPECT_EQ(qtNameFilters(QStringLiteral("Text|*.txt|All|*")), QStringLiteral("Text (*.txt);;All (*)"));
}

TEST(FileDialog, RecorderAnswersAndHeadlessCancels)
{
    {
        // The recorder's default answer is used once the queued answers run out, so the queued
        // cancel comes first.
        FileDialogRecorder recorder(QStringLiteral("/tmp/a.csv"));
        recorder.queueAnswer(QString());
        EXPECT_EQ(ShowSave(CsvRequest), QString());   // the queued cancel first
        EXPECT_EQ(ShowSave(CsvRequest), QStringLiteral("/tmp/a.csv"));
        ASSERT_EQ(recorder.requests().size(), 2);
        EXPECT_EQ(recorder.requests()[0].fileName, QStringLiteral("/tmp"));
        EXPECT_EQ(recorder.requests()[0].filter, CsvRequest.filter);
    }
    // The tests run offscreen: nobody could choose.
    EXPECT_EQ(ShowSave(CsvRequest), QString());
}

TEST(FileDialog, TheRealDialogAsksBeforeReplacingAFile)
{
    // KORVA_HEADLESS=0 makes ShowSave open the real dialog even offscreen; the variable is unset
    // again when the scope ends.
    struct ShownDialogs {
        ShownDialogs() { qputenv("KORVA_HEADLESS", "0"); }
        ~ShownDialogs() { qunsetenv("KORVA_HEADLESS"); }
    } shown;
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("day.csv"));
    // An empty file already at that path makes accepting it raise the replace question.
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QString directory;
    QStringList filters;
    bool asked = false;
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        directory = dialog->directory().path();
        filters = dialog->nameFilters();
        dialog->selectFile(existing);
        // The question poll is set up before accept, because the question opens inside accept; set
        // up after it, the poll would never run in time to answer.
        whenShown<QMessageBox>([&](QMessageBox *question) {
            asked = true;
            question->button(QMessageBox::Yes)->click();
        });
        static_cast<QDialog *>(dialog)->accept();
    });
    // ShowSave blocks until the dialog closes; the timers answer it from inside its event loop.
    const QString chosen = ShowSave({QStringLiteral("Export"), dir.path(), CsvRequest.filter});
    EXPECT_EQ(chosen, existing);
    EXPECT_TRUE(asked);
    EXPECT_EQ(directory, dir.path());
    // The real dialog receives the filters in the form qtNameFilters produces.
    EXPECT_EQ(filters, QStringList({QStringLiteral("CSV (*.csv)"), QStringLiteral("*.* (*.*)")}));
}
