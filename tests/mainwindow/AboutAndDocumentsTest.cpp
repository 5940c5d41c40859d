/*
 * Checks the About window and the documents window it opens: their captions, the open button's
 * shift while pressed, and how a chosen document is handed to the desktop. AboutAndDocumentsTest
 * writes scripts named xdg-open and xdg-mime into a temporary directory and puts that directory
 * first on PATH. Opening a document then leaves a record of the path passed, and nothing is
 * launched. SetUp points text entries 309 and 310 at two guide files under doc, and TearDown puts
 * PATH back. Each test installs the scripts and writes its documents before using Form17, then
 * checks what xdg-open recorded or which message boxes were raised.
 */
#include "MainWindowFixture.h"
#include "WaitFor.h"

#include "mainwindow/Form16.h"
#include "mainwindow/Form17.h"
#include "mainwindow/Language.h"
#include "platform/MsgBox.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class AboutAndDocumentsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // PATH is saved before installDesktop changes it, so TearDown can give later tests the
        // process's original environment.
        m_savedPath = qgetenv("PATH");
        ASSERT_TRUE(m_bin.isValid());
        // Entries 309 and 310 serve documents 0 and 1 of showpdf. They are backslash paths
        // relative to the program folder; DocumentOpensWithTheDesktopsProgram shows entry 309
        // resolving to <folder>/doc/Guide_en.html.
        language::LangText[309] = QStringLiteral("\\doc\\Guide_en.html");
        language::LangText[310] = QStringLiteral("\\doc\\Guide_other.html");
    }
    void TearDown() override
    {
        qputenv("PATH", m_savedPath);
        MainWindowFixture::TearDown();
    }

    // xdg-open and xdg-mime stand-ins on the PATH: xdg-open records its
    // arguments (written aside, then renamed: the record appears whole);
    // xdg-mime names a handler only when `handler` is set.
    void installDesktop(bool handler)
    {
        // Each argument goes on its own line, so for a single path opened() returns just that path
        // once trimmed.
        writeScript(QStringLiteral("xdg-open"),
                    QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part' && mv '%1.part' '%1'\n")
                        .arg(openedLog()));
        // A filetype query always answers text/html. Any other query prints viewer.desktop only
        // when handler is set; otherwise it prints nothing and still exits 0.
        writeScript(QStringLiteral("xdg-mime"),
                    QStringLiteral("#!/bin/sh\nif [ \"$2\" = filetype ]; then echo text/html; exit 0; fi\n%1\n")
                        .arg(handler ? QStringLiteral("echo viewer.desktop") : QString()));
        // The script directory goes in front of the saved PATH, so these scripts are found before
        // any installed ones.
        qputenv("PATH", (m_bin.path() + QLatin1Char(':') + QString::fromLocal8Bit(m_savedPath)).toLocal8Bit());
    }

    void writeDocument(const QString &name)
    {
        QDir(folder()).mkpath(QStringLiteral("doc"));
        QFile file(folder() + QStringLiteral("/doc/") + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html></html>");
    }

    QString openedLog() const { return m_bin.filePath(QStringLiteral("opened.txt")); }

    // What xdg-open recorded; it runs on its own, so this waits for it.
    QString opened() const
    {
        // If the log never appears, the expectation fails, the open below fails, and an empty
        // string comes back.
        EXPECT_TRUE(waitFor([this] { return QFile::exists(openedLog()); }));
        QFile file(openedLog());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

private:
    void writeScript(const QString &name, const QString &text)
    {
        QFile file(m_bin.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        // The owner-execute bit lets the system run the file through its #! line.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir m_bin;
    QByteArray m_savedPath;
};

} // namespace

TEST_F(AboutAndDocumentsTest, AboutShowsTheVersionAndOpensTheDocumentsWindow)
{
    Form16 &about = korva::form<Form16>();
    about.Show();
    EXPECT_EQ(about.Caption(), QStringLiteral("R270"));
    EXPECT_EQ(about.Label1->Caption(), QStringLiteral("R288 Korva 707\n\n"));
    EXPECT_EQ(about.Label2->Caption(), QStringLiteral("R305"));
    EXPECT_EQ(about.Label3->Caption(), QStringLiteral("R123"));
    EXPECT_EQ(language::DocErrorText[1], QStringLiteral("R304"));
    // Centred on its button.
    EXPECT_NEAR(about.Label2->Left() + about.Label2->Width() / 2, about.Picture1->ScaleWidth() / 2, 1);
    EXPECT_FALSE(korva::forms().FormOpen(16));

    // A left press and release on Label2 unloads the About window and loads and shows Form17. The
    // checks run only after pending events, in case the switch is queued.
    about.Label2->onMouseDown(korva::vbLeftButton, 0, 1, 1);
    about.Label2->onMouseUp(korva::vbLeftButton, 0, 1, 1);
    QApplication::processEvents();
    EXPECT_FALSE(korva::forms().isLoaded(16));
    ASSERT_TRUE(korva::forms().isLoaded(17));
    Form17 &documents = korva::form<Form17>();
    EXPECT_TRUE(documents.isVisible());
    // The list holds one entry, selected on opening, and the label shows entry 311.
    ASSERT_EQ(documents.List1->ListCount(), 1);
    EXPECT_EQ(documents.List1->List(0), QStringLiteral("R306"));
    EXPECT_EQ(documents.List1->ListIndex(), 0);
    EXPECT_EQ(documents.Label1->Caption(), QStringLiteral("R311"));
}

TEST_F(AboutAndDocumentsTest, OpenButtonShiftsWhilePressed)
{
    Form17 &documents = korva::form<Form17>();
    const double left = documents.Picture1->Left();
    const double top = documents.Picture1->Top();
    korva::MsgBoxRecorder boxes;
    documents.Picture1->onMouseDown(korva::vbLeftButton, 0, 1, 1);
    // Ten twips are two thirds of a pixel: the button moves by one pixel.
    EXPECT_EQ(documents.Picture1->Left(), left + 15);
    EXPECT_EQ(documents.Picture1->Top(), top + 15);
    // Releasing puts the button back exactly where it started.
    documents.Picture1->onMouseUp(korva::vbLeftButton, 0, 1, 1);
    EXPECT_EQ(documents.Picture1->Left(), left);
    EXPECT_EQ(documents.Picture1->Top(), top);
}

TEST_F(AboutAndDocumentsTest, MissingDocumentShowsItsMessage)
{
    installDesktop(true);
    Form17 &documents = korva::form<Form17>();
    korva::MsgBoxRecorder boxes;
    // No file exists under doc here, so a double-click gives the missing-document text R303, and
    // the window stays loaded.
    documents.List1->onDblClick();
    ASSERT_EQ(boxes.entries().size(), 1);
    EXPECT_EQ(boxes.entries()[0].prompt, QStringLiteral("R303"));
    EXPECT_TRUE(korva::forms().isLoaded(17));
}

TEST_F(AboutAndDocumentsTest, DocumentOpensWithTheDesktopsProgram)
{
    installDesktop(true);
    writeDocument(QStringLiteral("Guide_en.html"));
    Form17 &documents = korva::form<Form17>();
    korva::MsgBoxRecorder boxes;
    documents.showpdf(0);
    EXPECT_TRUE(boxes.entries().empty());
    // The expected path is the canonical program folder joined to the entry, with its backslashes
    // read as slashes.
    EXPECT_EQ(opened(), QDir(folder()).canonicalPath() + QStringLiteral("/doc/Guide_en.html"));
}

TEST_F(AboutAndDocumentsTest, DocumentWithoutAProgramShowsItsMessage)
{
    installDesktop(false);
    writeDocument(QStringLiteral("Guide_other.html"));
    Form17 &documents = korva::form<Form17>();
    korva::MsgBoxRecorder boxes;
    // The file exists, but xdg-mime names no handler, so the no-program text R304 appears instead
    // of a call to xdg-open.
    documents.showpdf(1);
    ASSERT_EQ(boxes.entries().size(), 1);
    EXPECT_EQ(boxes.entries()[0].prompt, QStringLiteral("R304"));
    documents.showpdf(2);   // no such document: nothing at all
    EXPECT_EQ(boxes.entries().size(), 1);
}

TEST_F(AboutAndDocumentsTest, PathsLeavingTheProgramFolderAreNotOpened)
{
    installDesktop(true);
    // Replaced after SetUp with a path that climbs out of the program folder. It gets the same
    // R303 message as a missing file, and xdg-open leaves no record.
    language::LangText[309] = QStringLiteral("\\..\\..\\etc\\hostname");
    Form17 &documents = korva::form<Form17>();
    korva::MsgBoxRecorder boxes;
    documents.showpdf(0);
    ASSERT_EQ(boxes.entries().size(), 1);
    EXPECT_EQ(boxes.entries()[0].prompt, QStringLiteral("R303"));
    EXPECT_FALSE(QFile::exists(openedLog()));
}
