// The CSV export: the files byte for byte against golden files, the dialog,
// failures that leave what was there, and an export that other actions on
// the window cannot disturb.
#include "ViewerFixture.h"

#include "core/DataCenterReadings.h"
#include "mainwindow/Language.h"
#include "platform/ErrorList.h"
#include "platform/FileDialog.h"
#include "platform/ProgramFolder.h"
#include "platform/forms/FormRegistry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <sys/resource.h>

namespace {

// Reads the whole file, or gives an empty array when it cannot be opened, so a missing output
// simply fails its comparison with a non-empty golden file.
QByteArray contentOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Golden files are read from the source tree, so they are compared as committed, not as copied
// into the build.
QByteArray golden(const char *name)
{
    return contentOf(QStringLiteral(KORVA_SOURCE_DIR "/tests/history/golden/") + QLatin1String(name));
}

// Gives the lowercase hex SHA-256 of the file's bytes. It is compared with a .sha256 golden file
// whose contents are trimmed of their line end first.
QByteArray sha256Of(const QString &file)
{
    return QCryptographicHash::hash(contentOf(file), QCryptographicHash::Sha256).toHex();
}

} // namespace

class ExportTest : public ViewerFixture
{
protected:
    // Exports what the viewer shows through the dialog, answered with `name`.
    void exportAs(Form2 &viewer, const QString &name)
    {
        // The recorder answers the file dialog with `name`; the cancel test passes an empty name.
        korva::FileDialogRecorder dialog(name);
        viewer.ExportDialog();
        // The requests are copied out before the recorder is destroyed, so tests can count the
        // dialogs shown and check their start folder and filter.
        requests = dialog.requests();
    }

    QList<korva::FileDialogRequest> requests;
};

TEST_F(ExportTest, ADayIsWrittenAsTheGoldenFile)
{
    Form2 &viewer = openViewer();
    pickDay(viewer, QDate(2024, 5, 6));
    const QString out = path(QStringLiteral("day.csv"));
    exportAs(viewer, out);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].fileName, korva::ProgramFolder::path());
    EXPECT_EQ(requests[0].filter, QStringLiteral("CSV (*.csv)|*.csv|*.* (*.*)|*.*"));
    EXPECT_EQ(contentOf(out), golden("20240506.csv"));
    // After writing, the record pointer stands past the last of the day's five rows, shown as
    // position 0.
    EXPECT_EQ(position(viewer), QStringLiteral("[20240506] 0/5"));   // past the last row
    EXPECT_EQ(viewer.Label2->Caption(), QStringLiteral("WRITE 100%"));
    EXPECT_TRUE(viewer.DBgrid1->isVisible());
    EXPECT_FALSE(viewer.Picture10->isVisible());

    // A UPS without load and temperature readings: five fields.
    DataCenter::SetHasLoad(DataCenter::False);
    DataCenter::SetHasTemperature(DataCenter::False);
    exportAs(viewer, out);
    EXPECT_EQ(contentOf(out), golden("20240506-no-load-temperature.csv"));
}

TEST_F(ExportTest, AFilterExportsOnlyItsRowsAndAFullDayAllOfThem)
{
    Form2 &viewer = openViewer();
    const QString out = path(QStringLiteral("filtered.csv"));
    viewer.Combo1(0)->setListIndex(9);    // 08:00:00
    viewer.Combo1(1)->setListIndex(9);    // 09:00:00
    viewer.Text1(1)->setText(QStringLiteral("239.5"));
    viewer.Command4->click();
    exportAs(viewer, out);
    EXPECT_EQ(contentOf(out), golden("20240507-filtered.csv"));

    // Setting the record source back to the bare day and refreshing drops the filter. The full day
    // of 86400 rows is checked by digest only.
    viewer.Data1->setRecordSource(QStringLiteral("20240507"));
    viewer.RefreshData();
    exportAs(viewer, out);
    EXPECT_EQ(sha256Of(out), golden("20240507.csv.sha256").trimmed());
}

TEST_F(ExportTest, CancellingTheDialogWritesNothing)
{
    Form2 &viewer = openViewer();
    exportAs(viewer, QString());
    EXPECT_EQ(requests.size(), 1);
    EXPECT_TRUE(viewer.DBgrid1->isVisible());
    EXPECT_EQ(position(viewer), QStringLiteral("[20240507] 1/86400"));
    // Nothing was written, not even an empty file.
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.csv")}).isEmpty());
}

TEST_F(ExportTest, AFileThatCannotBeMadeIsReportedAndTheWindowStaysUsable)
{
    Form2 &viewer = openViewer();
    // A regular file named "plain" makes any path below it impossible to create.
    QFile plain(path(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString out = path(QStringLiteral("plain/day.csv"));   // below a regular file
    exportAs(viewer, out);
    ASSERT_EQ(boxes.entries().size(), 1);
    // The message starts with language text 277 and names the path. The error list records the
    // same path as its first line.
    EXPECT_TRUE(boxes.entries()[0].prompt.startsWith(language::LangText[277]));
    EXPECT_TRUE(boxes.entries()[0].prompt.contains(out));
    ASSERT_FALSE(korva::ErrorList::instance().lines().isEmpty());
    EXPECT_TRUE(korva::ErrorList::instance().lines().first().contains(out));
    EXPECT_TRUE(viewer.DBgrid1->isVisible());
    EXPECT_FALSE(viewer.Picture10->isVisible());
    EXPECT_EQ(position(viewer), QStringLiteral("[20240507] 1/86400"));
    // Moving to record 2 still works, so the export left the recordset usable.
    viewer.MoveRecord(2);
    EXPECT_EQ(position(viewer), QStringLiteral("[20240507] 2/86400"));
}

TEST_F(ExportTest, AWriteThatFailsMidFileLeavesTheOldFileAsItWas)
{
    Form2 &viewer = openViewer();
    const QString out = path(QStringLiteral("old.csv"));
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("kept\r\n");
    old.close();

    // Files may not grow past 1 MB (the day's file is about 3 MB); the
    // write then fails instead of ending the process.
    struct FileSizeLimit {
        // Lowers the file-size limit for its own lifetime and puts the saved limit back when it
        // ends.
        FileSizeLimit()
        {
            // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending
            // the process.
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &saved);
            rlimit lowered = saved;
            // 1 << 20 is 1048576 bytes; only the soft limit is lowered.
            lowered.rlim_cur = 1 << 20;
            setrlimit(RLIMIT_FSIZE, &lowered);
        }
        ~FileSizeLimit()
        {
            // Undoes the constructor in reverse: first the limit, then the signal's default
            // action.
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, SIG_DFL);
        }
        rlimit saved{};
    };
    {
        // The scope ends the limit before the checks below read or list files.
        FileSizeLimit limit;
        exportAs(viewer, out);
    }
    EXPECT_EQ(contentOf(out), QByteArray("kept\r\n"));
    // The pattern old.csv* finds only the old file, so the failed write left nothing beside it.
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("old.csv*")}, QDir::Files), QStringList({QStringLiteral("old.csv")}));
    ASSERT_EQ(boxes.entries().size(), 1);
    EXPECT_TRUE(boxes.entries()[0].prompt.contains(out));
    EXPECT_TRUE(viewer.DBgrid1->isVisible());
}

TEST_F(ExportTest, ActionsDuringAnExportAreRefusedAndTheFileIsWhole)
{
    Form2 &viewer = openViewer();
    viewer.ShowFilter();
    viewer.ShowCalendar();
    const QString out = path(QStringLiteral("day.csv"));
    int tried = 0;
    const auto click = [](QWidget *w) {
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(5, 5));
    };
    // The zero-delay timer fires while the export is still running, as `tried` being 1 shows.
    // Every action it tries must therefore meet an export in progress.
    QTimer::singleShot(0, &viewer, [&] {
        ++tried;
        EXPECT_TRUE(viewer.isExporting());
        EXPECT_FALSE(viewer.DBgrid1->isVisible());
        for (int k : {5, 7, 2, 0})   // next, reload, export, calendar
            click(viewer.Picture3(k));
        pickDay(viewer, QDate(2024, 5, 6));
        viewer.Command4->click();
    });
    exportAs(viewer, out);
    EXPECT_EQ(tried, 1);
    // The export icon clicked during the export never opened a second dialog.
    EXPECT_EQ(requests.size(), 1);   // the second export never asked
    EXPECT_EQ(sha256Of(out), golden("20240507.csv.sha256").trimmed());
    // Neither pickDay nor Command4 changed the day shown during the export.
    EXPECT_EQ(viewer.Data1->recordSource(), QStringLiteral("20240507"));
    EXPECT_EQ(viewer.ShownDay, QStringLiteral("20240507"));
    // Position 0 of 86400 means the export ran to the end of the day's rows.
    EXPECT_EQ(position(viewer), QStringLiteral("[20240507] 0/86400"));
    EXPECT_TRUE(boxes.entries().isEmpty());
}

TEST_F(ExportTest, ClosingTheWindowStopsTheExportAndLeavesNoFile)
{
    Form2 &viewer = openViewer();
    const QString out = path(QStringLiteral("day.csv"));
    QStringList leftAtOnce{QStringLiteral("not checked")};
    QTimer::singleShot(0, &viewer, [&] {
        // Closing the window during the export must stop it and remove the partial output.
        viewer.close();
        // Nothing is left even if the program ended right here.
        leftAtOnce = QDir(folder.path()).entryList({QStringLiteral("day.csv*")});
    });
    exportAs(viewer, out);
    EXPECT_TRUE(leftAtOnce.isEmpty()) << leftAtOnce.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("day.csv*")}).isEmpty());
    EXPECT_FALSE(korva::forms().FormOpen(Form2::Number));
    // The registry no longer holds the viewer, not just hides it.
    EXPECT_EQ(korva::forms().loadedForm(Form2::Number), nullptr);
    EXPECT_TRUE(boxes.entries().isEmpty());
}
