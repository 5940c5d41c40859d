#pragma once
// A program folder in a temporary directory, with a language database made
// directly with SQLite: cell (row n, language L) holds "L<L>R<n>".

#include "TempProgramFolder.h"

#include <QString>

#include <map>
#include <set>
#include <utility>

struct LangDataShape {
    int rows = 315;
    int languages = 3;                        // columns after the key column
    std::set<std::pair<int, int>> nullCells;  // (language, row) left NULL
    bool descendingKeys = false;              // column 0 counts down, not up
};

class ProgramFolderFixture
{
public:
    ProgramFolderFixture();    // the program folder while it lives

    QString path() const { return m_dir.path(); }
    QString languageDatabase() const;
    // database/LangData.db with table LangData of the given shape.
    void writeLangData(const LangDataShape &shape) const;
    // The language database the build made from the repository's texts.
    void copyInstalledLangData() const;
    // database/LangData.db holding only a table of another name.
    void writeDatabaseWithoutLangData() const;

    static QString cellText(int language, int row);

private:
    TempProgramFolder m_dir;
};

// How often each window's text branch ran, by window number; the tests
// register counting branches and clear it in their set-up.
std::map<int, int> &branchRuns();
