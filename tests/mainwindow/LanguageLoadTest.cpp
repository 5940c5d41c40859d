// Loading the language table into LangText, the common text lists, the
// per-window branches, and the controller's hooks into the language.

#include "LangDataFixture.h"

#include "core/ControllerHooks.h"
#include "core/CoreTexts.h"
#include "core/Form10.h"
#include "core/Form11.h"
#include "core/ProgramState.h"
#include "mainwindow/CoreLanguage.h"
#include "mainwindow/Form7.h"
#include "mainwindow/Language.h"
#include "mainwindow/LanguageTableSource.h"
#include "platform/ErrorList.h"
#include "platform/MsgBox.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

using language::LangText;

namespace {

QString oldText(int n)
{
    return QStringLiteral("old%1").arg(n);
}

// The language table's text as the program carries it: the source of the
// table the build installs.
const QList<QStringList> &shippedTable()
{
    static const QList<QStringList> rows = [] {
        QList<QStringList> parsed;
        QFile source(QStringLiteral(":/lang/LangData.tsv"));
        QString error;
        if (!source.open(QIODevice::ReadOnly) || !LanguageTableSource::parse(source.readAll(), parsed, &error))
            ADD_FAILURE() << "the language table's source does not parse: " << error.toStdString();
        return parsed;
    }();
    return rows;
}

void registerCountingBranch(int formNumber, std::function<void()> extra = {})
{
    language::registerWindowTexts(formNumber, [formNumber, extra] {
        ++branchRuns()[formNumber];
        if (extra)
            extra();
    });
}

class LanguageLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int n = 0; n < language::LangTextCount; ++n)
            LangText[n] = oldText(n);
        branchRuns().clear();
        registerCountingBranch(12);
    }
    void TearDown() override
    {
        korva::forms().reset();
        QApplication::processEvents();
    }

    ProgramFolderFixture folder;
};

struct LoadCase {
    const char *name;
    LangDataShape shape;
    qint16 index;
    int rowsRead;   // rows 0..rowsRead-1 take the table's text unless NULL
};

const std::vector<LoadCase> loadCases = {
    {"English", {}, 0, 315},
    {"Traditional Chinese", {}, 1, 315},
    {"Simplified Chinese", {}, 2, 315},
    {"no column for the language", {315, 2, {}}, 2, 0},
    {"NULL cells keep their old text", {315, 3, {{1, 0}, {1, 120}, {1, 314}}}, 1, 315},
    {"NULL in another language only", {315, 3, {{2, 5}, {0, 6}}}, 1, 315},
    {"fewer than 315 rows", {300, 3, {}}, 0, 300},
    {"empty table", {0, 3, {}}, 1, 0},
    {"every row of a longer table", {450, 3, {{1, 449}}}, 1, 450},
    {"more rows than LangText holds", {language::LangTextCount + 5, 3, {}}, 2, language::LangTextCount},
    {"negative index reads no column", {}, -1, 0},
    {"table order, whatever column 0 holds", {315, 3, {}, true}, 0, 315},
};

TEST_F(LanguageLoadTest, LoadsWhatCanBeReadAndKeepsEveryOtherText)
{
    for (const LoadCase &c : loadCases) {
        SCOPED_TRACE(c.name);
        for (int n = 0; n < language::LangTextCount; ++n)
            LangText[n] = oldText(n);
        folder.writeLangData(c.shape);

        korva::form<Form7>().Loadlanguage(c.index);

        for (int n = 0; n < language::LangTextCount; ++n) {
            const bool read = n < c.rowsRead && !c.shape.nullCells.count({c.index, n});
            const QString expected = read ? ProgramFolderFixture::cellText(c.index, n) : oldText(n);
            ASSERT_EQ(LangText[n], expected) << "row " << n;
        }
    }
}

// Without a readable table (no file, no LangData table in it) every window
// would be blank: the English texts compiled into the program stand in,
// whatever language was asked for, and the user is told which file could
// not be read.
TEST_F(LanguageLoadTest, AnUnreadableTableFallsBackToTheEnglishTextsOfTheProgram)
{
    const std::pair<const char *, std::function<void()>> cases[] = {
        {"no database file", [this] { QFile::remove(folder.languageDatabase()); }},
        {"no LangData table", [this] { folder.writeDatabaseWithoutLangData(); }},
    };
    for (const auto &[name, breakIt] : cases) {
        SCOPED_TRACE(name);
        breakIt();
        for (int n = 0; n < language::LangTextCount; ++n)
            LangText[n] = oldText(n);
        korva::ErrorList::instance().clear();
        korva::MsgBoxRecorder boxes;
        korva::form<Form7>().Loadlanguage(1);
        EXPECT_EQ(LangText[0], QStringLiteral("Control"));
        EXPECT_EQ(LangText[176], QStringLiteral("Show Korva"));
        EXPECT_EQ(LangText[314], QStringLiteral("System service"));
        for (int n = 0; n < language::LangTextCount; ++n)
            ASSERT_EQ(LangText[n] == oldText(n), n >= shippedTable().size()) << "row " << n;
        ASSERT_EQ(boxes.entries().size(), 1);
        EXPECT_TRUE(boxes.entries()[0].prompt.contains(folder.languageDatabase())) << boxes.entries()[0].prompt.toStdString();
        EXPECT_EQ(korva::ErrorList::instance().lines().filter(folder.languageDatabase()).size(), 1);
    }
}

// The table the build makes from the repository's texts comes out in row
// order in every language.
TEST_F(LanguageLoadTest, InstalledTableLoadsInRowOrder)
{
    folder.copyInstalledLangData();
    const struct {
        int row;
        const char *text[3];
    } anchors[] = {
        {0, {"Control", "控制", "控制"}},
        {48, {"January", "1月", "1月"}},
        {131, {"Program started", "程式啟動", "程序启动"}},
        {176, {"Show Korva", "顯示 Korva", "显示 Korva"}},
        {314, {"System service", "系統服務", "系统服务"}},
    };
    for (qint16 index = 0; index < 3; ++index) {
        korva::form<Form7>().Loadlanguage(index);
        for (const auto &anchor : anchors)
            EXPECT_EQ(LangText[anchor.row], QString::fromUtf8(anchor.text[index]))
                << "language " << index << " row " << anchor.row;
    }
}

// Every row of the table the build installs reaches the program in each
// language as the table has it: in LangText, which the windows take their
// texts from, and through the core's lookup, which the notices on the
// message line and standard error take theirs from. Rows past the table
// and past LangText are empty there.
TEST_F(LanguageLoadTest, EveryRowOfTheShippedTableReachesTheProgram)
{
    folder.copyInstalledLangData();
    ControllerHooks hooks;
    language::connectCore(hooks);
    const QList<QStringList> &table = shippedTable();
    ASSERT_GE(table.size(), LanguageTableSource::MinimumRows);
    LangText.fill(QString());
    for (qint16 index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        korva::form<Form7>().Loadlanguage(index);
        for (int n = 0; n < table.size(); ++n) {
            const std::string text = table[n][index].toStdString();
            ASSERT_EQ(LangText[n].toStdString(), text) << "row " << n;
            ASSERT_EQ(DataCenter::LangRow(n).toStdString(), text) << "row " << n;
            ASSERT_EQ(DataCenter::EnglishRow(n).toStdString(), table[n][0].toStdString()) << "row " << n;
        }
        for (int n : {int(table.size()), language::LangTextCount - 1, language::LangTextCount, 100000, -1}) {
            EXPECT_TRUE(DataCenter::LangRow(n).isEmpty()) << "row " << n;
            EXPECT_TRUE(DataCenter::EnglishRow(n).isEmpty()) << "row " << n;
        }
    }
}

// The table is only read: in a folder where nothing can be made beside it
// (a read-only program folder, a full disk; here directories stand where
// SQLite would make its journal files, which not even root can replace) the
// chosen language is read all the same, and the file is left as it was.
TEST_F(LanguageLoadTest, TheTableIsReadWhereNoFileCanBeMadeBesideIt)
{
    folder.copyInstalledLangData();
    const QString table = folder.languageDatabase();
    for (const char *side : {"-wal", "-shm", "-journal"})
        ASSERT_TRUE(QDir().mkdir(table + QLatin1String(side)));
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    korva::MsgBoxRecorder boxes;

    korva::form<Form7>().Loadlanguage(1);

    EXPECT_EQ(LangText[176], QStringLiteral("顯示 Korva"));
    EXPECT_TRUE(boxes.entries().isEmpty()) << boxes.entries()[0].prompt.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(LanguageLoadTest, RowMissingInNewLanguageKeepsPreviousLanguagesText)
{
    folder.writeLangData({315, 3, {{2, 7}}});
    korva::form<Form7>().Loadlanguage(1);
    korva::form<Form7>().Loadlanguage(2);
    EXPECT_EQ(LangText[6], "L2R6");
    EXPECT_EQ(LangText[7], "L1R7");
    EXPECT_EQ(LangText[8], "L2R8");
}

TEST_F(LanguageLoadTest, FillsCommonListsRunsControllerBranchAndUnloadsChooser)
{
    folder.writeLangData({});
    QString monthSeenByController;
    registerCountingBranch(12, [&] { monthSeenByController = language::MonthText[0]; });
    registerCountingBranch(1);

    korva::form<Form7>().Loadlanguage(1);

    EXPECT_EQ(language::MonthText[0], "L1R48");
    EXPECT_EQ(monthSeenByController, "L1R48");   // the common lists come first
    EXPECT_EQ(branchRuns()[12], 1);
    EXPECT_EQ(branchRuns()[1], 0);               // other windows wait for the chooser's click
    EXPECT_FALSE(korva::forms().isLoaded(Form7::Number));
    EXPECT_FALSE(korva::forms().FormOpen(Form7::Number));
}

TEST_F(LanguageLoadTest, FailingControllerBranchDoesNotStopTheLoader)
{
    folder.writeLangData({});
    language::registerWindowTexts(12, [] { throw std::runtime_error("menu gone"); });

    korva::form<Form7>().Loadlanguage(2);

    EXPECT_EQ(language::StateText[0], "L2R166");
    EXPECT_FALSE(korva::forms().isLoaded(Form7::Number));
}

// Each entry of every common list against the row it must hold.
struct ListEntry {
    std::string name;
    const QString *text;
    int row;
};

template <std::size_t N>
void addList(std::vector<ListEntry> &entries, const char *name, const std::array<QString, N> &list,
             std::vector<int> rows)
{
    for (std::size_t k = 0; k < rows.size(); ++k)
        entries.push_back({std::string(name) + "(" + std::to_string(k) + ")", &list[k], rows[k]});
}

std::vector<int> consecutive(int first, int count)
{
    std::vector<int> rows;
    for (int k = 0; k < count; ++k)
        rows.push_back(first + k);
    return rows;
}

std::vector<ListEntry> commonEntries()
{
    using namespace language;
    std::vector<ListEntry> e = {
        {"BatteryCapStr", &BatteryCapStr, 34}, {"LoadStr", &LoadStr, 35},
        {"FrequencyStr", &FrequencyStr, 36},   {"TemperatureStr", &TemperatureStr, 37},
        {"InputVoltStr", &InputVoltStr, 38},   {"OutputVoltStr", &OutputVoltStr, 39},
        {"TimeStr", &TimeStr, 175},            {"LoginIPStr", &LoginIPStr, 264},
        {"YearStr", &YearStr, 67},             {"NoDataStr", &NoDataStr, 121},
        {"DefaultStr", &DefaultStr, 122},      {"OKStr", &OKStr, 123},
        {"CloseStr", &CloseStr, 124},          {"SendTestStr", &SendTestStr, 165},
    };
    addList(e, "MonthText", MonthText, consecutive(48, 12));
    addList(e, "WeekdayText", WeekdayText, consecutive(60, 7));
    addList(e, "ActionText", ActionText, {95, 96, 3, 97, 98, 99, 100, 101, 112});
    addList(e, "DeleteChoiceText", DeleteChoiceText, {106, 91, 93, 94});
    addList(e, "EventTypeName", EventTypeName, consecutive(131, 12));
    addList(e, "StateText", StateText, consecutive(166, 9));
    addList(e, "EventGridTitle", EventGridTitle, consecutive(107, 4));
    addList(e, "MenuTipText", MenuTipText, {210, 262, 207, 209, 205, 206, 212, 208, 211, 270});
    return e;
}

TEST_F(LanguageLoadTest, CommonPartFillsEveryListFromItsRows)
{
    for (int n = 0; n < language::LangTextCount; ++n)
        LangText[n] = QStringLiteral("R%1").arg(n);
    language::NoteText[0] = "kept";
    language::ConfigMsg[0] = "kept";

    language::SetLanguageText(0);

    for (const ListEntry &entry : commonEntries())
        EXPECT_EQ(*entry.text, QStringLiteral("R%1").arg(entry.row)) << entry.name;
    for (int k = 10; k < 15; ++k)
        EXPECT_TRUE(language::MenuTipText[k].isEmpty()) << "MenuTipText(" << k << ")";
    // Lists of one window wait for that window's branch.
    EXPECT_EQ(language::NoteText[0], "kept");
    EXPECT_EQ(language::ConfigMsg[0], "kept");
}

TEST_F(LanguageLoadTest, NumbersWithoutBranchRunTheCommonPartOnly)
{
    registerCountingBranch(3);
    for (int n : {0, 7, 13, 15, 18, -1}) {
        SCOPED_TRACE(n);
        LangText[48] = QStringLiteral("January %1").arg(n);
        language::SetLanguageText(n);
        EXPECT_EQ(language::MonthText[0], LangText[48]);
    }
    EXPECT_EQ(branchRuns()[3], 0);
    EXPECT_EQ(branchRuns()[12], 0);

    language::SetLanguageText(3);
    EXPECT_EQ(branchRuns()[3], 1);
    EXPECT_EQ(branchRuns()[12], 0);
}

TEST_F(LanguageLoadTest, ControllerHooksLoadTheLanguageAndGiveStateTexts)
{
    folder.writeLangData({});
    ControllerHooks hooks;
    language::connectCore(hooks);

    hooks.loadLanguage(2);

    EXPECT_EQ(LangText[176], "L2R176");
    EXPECT_FALSE(korva::forms().isLoaded(Form7::Number));
    // The controller's texts go to a loaded controller only: loading it
    // from here would start the program a second time.
    EXPECT_FALSE(korva::forms().isLoaded(12));
    EXPECT_EQ(hooks.stateText(0), "L2R166");
    EXPECT_EQ(hooks.stateText(8), "L2R174");
    EXPECT_EQ(hooks.stateText(9), QString());
    EXPECT_EQ(hooks.stateText(-1), QString());
}

TEST_F(LanguageLoadTest, EventsTakeTheirTypeNamesFromTheLanguage)
{
    ControllerHooks hooks;
    language::connectCore(hooks);
    for (int n = 131; n <= 142; ++n)
        LangText[n] = QStringLiteral("event %1").arg(n - 130);
    language::SetLanguageText(0);

    EXPECT_EQ(DataCenter::EventTypeName(1), "event 1");
    EXPECT_EQ(DataCenter::EventTypeName(12), "event 12");
    EXPECT_EQ(DataCenter::EventTypeName(0), QString());
    EXPECT_EQ(DataCenter::EventTypeName(13), QString());
}

// Each countdown window, on activation: the cancel button of row 83 and a
// caption of the program's name, a hyphen and its title row (also when that
// row is empty).
TEST_F(LanguageLoadTest, CountdownWindowsTakeTheirTextsWhenActivated)
{
    ControllerHooks hooks;
    language::connectCore(hooks);
    Program::AppName = QStringLiteral("Korva");
    LangText[83] = QStringLiteral("Stop");
    LangText[213] = QStringLiteral("computer off");
    LangText[214] = QString();

    Form10 &computer = korva::form<Form10>();
    computer.Show();
    EXPECT_EQ(computer.Caption(), "Korva-computer off");
    EXPECT_EQ(computer.Command1->Caption(), "Stop");

    Form11 &ups = korva::form<Form11>();
    ups.Show();
    EXPECT_EQ(ups.Caption(), "Korva-");
    EXPECT_EQ(ups.Command1->Caption(), "Stop");

    // A language change reaches an open countdown window through its branch,
    // the UPS countdown's line of a cancel not confirmed included.
    LangText[213] = QStringLiteral("shutdown");
    language::SetLanguageText(10);
    EXPECT_EQ(korva::form<Form10>().Caption(), "Korva-shutdown");
    LangText[DataCenter::CancelWaitingTitleRow] = QStringLiteral("not yet");
    language::SetLanguageText(11);
    EXPECT_EQ(ups.Label3->Caption(), "not yet");
}

// The message boxes' buttons take the chosen language's texts.
TEST_F(LanguageLoadTest, MessageBoxButtonsSpeakTheLanguage)
{
    LangDataShape shape;
    shape.rows = language::LangTextCount;
    folder.writeLangData(shape);
    korva::form<Form7>().Loadlanguage(2);
    const std::unique_ptr<QMessageBox> box = korva::messageBox(QStringLiteral("?"), korva::vbYesNoCancel, QStringLiteral("t"));
    EXPECT_EQ(box->button(QMessageBox::Yes)->text(), "L2R355");
    EXPECT_EQ(box->button(QMessageBox::No)->text(), "L2R356");
    EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), "L2R83");
}

} // namespace
