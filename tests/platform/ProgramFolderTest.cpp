/*
 * Tests how program-relative paths resolve under ProgramFolder::path() and where that path comes
 * from. Backslashes or slashes split the path, each existing component is matched without regard
 * to letter case (an exact name first), and missing components keep their letters. The path is an
 * explicit override set by setPath, else KORVA_HOME, else the executable's folder.
 */
#include "platform/ProgramFolder.h"

#include "TempProgramFolder.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using korva::ProgramFolder;

TEST(ProgramFolder, ResolvesBackslashPathsWithoutRegardToLetterCase)
{
    TempProgramFolder home;
    home.write(QStringLiteral("Image/Ico1.ico"));
    home.write(QStringLiteral("database/Event.db"));
    // TempProgramFolder sets itself as the override, so resolve works under this root.
    const QString root = home.path();

    const struct {
        const char *given;
        const char *expected;
    } cases[] = {
        {"\\Image\\Ico1.ico", "/Image/Ico1.ico"},
        {"\\image\\ico1.ico", "/Image/Ico1.ico"},
        {"\\IMAGE\\ICO1.ICO", "/Image/Ico1.ico"},
        {"Image/Ico1.ico", "/Image/Ico1.ico"},
        {"\\DATABASE\\event.DB", "/database/Event.db"},
        // Missing components keep their letters; existing ones above them are matched.
        {"\\Database\\New.db", "/database/New.db"},
        {"\\image\\Sub\\Pic.JPG", "/Image/Sub/Pic.JPG"},
        {"Missing\\Sub\\File.TXT", "/Missing/Sub/File.TXT"},
        {"\\\\image\\\\", "/Image"},
        {"", ""},
    };
    // Doubled and trailing separators collapse, so "\\\\image\\\\" gives root/Image, and an empty
    // path gives the root itself.
    for (const auto &c : cases)
        EXPECT_EQ(ProgramFolder::resolve(QString::fromLatin1(c.given)), root + QString::fromLatin1(c.expected)) << c.given;
}

TEST(ProgramFolder, AnExactNamePrevailsOverOneInAnotherCase)
{
    TempProgramFolder home;
    home.write(QStringLiteral("a.txt"));
    // Both names exist side by side, so each lookup must choose the exact spelling.
    home.write(QStringLiteral("A.TXT"));
    EXPECT_EQ(ProgramFolder::resolve(QStringLiteral("\\A.TXT")), home.filePath(QStringLiteral("A.TXT")));
    EXPECT_EQ(ProgramFolder::resolve(QStringLiteral("\\a.txt")), home.filePath(QStringLiteral("a.txt")));
}

TEST(ProgramFolder, PathComesFromKorvaHomeElseTheExecutablesFolder)
{
    const QByteArray saved = qgetenv("KORVA_HOME");
    // The override is cleared so the environment and the executable's folder can be seen.
    ProgramFolder::setPath(QString());

    qunsetenv("KORVA_HOME");
    EXPECT_EQ(ProgramFolder::path(), QCoreApplication::applicationDirPath());

    TempProgramFolder other; // sets an override...
    // The override that TempProgramFolder set would hide KORVA_HOME, so it is cleared.
    ProgramFolder::setPath(QString()); // ...which is lifted again
    qputenv("KORVA_HOME", other.path().toUtf8());
    EXPECT_EQ(ProgramFolder::path(), other.path());
    EXPECT_EQ(ProgramFolder::resolve(QStringLiteral("\\config.kvx")), other.filePath(QStringLiteral("config.kvx")));

    // An override beats KORVA_HOME.
    ProgramFolder::setPath(QStringLiteral("/tmp"));
    EXPECT_EQ(ProgramFolder::path(), QStringLiteral("/tmp"));
    ProgramFolder::setPath(QString());

    // A null value means the variable was unset, not set to empty, so it is unset again.
    if (saved.isNull())
        qunsetenv("KORVA_HOME");
    else
        qputenv("KORVA_HOME", saved);
}
