/*
 * Checks two readers of TXTSEND's files against files written into a temporary folder.
 * SmsTexts::InitLanguage fills its tables and captions from one language of LangData.db.
 * GatewaySettings::load reads the addresses and ports of gateways 0 and 1 from an ini file. Broken
 * input is checked too: a missing database or language leaves empty texts and an error, and a
 * missing file or bad port leaves a gateway unusable.
 */
#include "SmsTestSupport.h"

#include "smssender/GatewaySettings.h"
#include "smssender/SmsTexts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using txtsend::GatewaySettings;
using txtsend::SmsTexts;

namespace {

// Each expected text is the language's prefix followed by a row number, so language 1's first
// status text reads "tw183"; the first and last entry of each table pin which rows fill it.
TEST(InitLanguage, ReadsTheRowsOfTheChosenLanguage)
{
    QTemporaryDir folder;
    smstest::writeLangData(folder.path());
    const QString db = folder.filePath("database/LangData.db");
    const struct {
        int language;
        QString prefix;
    } cases[] = {{0, "en"}, {1, "tw"}, {2, "cn"}};
    for (const auto &c : cases) {
        QString error;
        const SmsTexts texts = SmsTexts::InitLanguage(db, c.language, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(texts.StatusText.first(), c.prefix + "183");
        EXPECT_EQ(texts.StatusText.last(), c.prefix + "189");
        EXPECT_EQ(texts.ReplyText.first(), c.prefix + "190");
        EXPECT_EQ(texts.ReplyText.last(), c.prefix + "200");
        EXPECT_EQ(texts.ErrorText.first(), c.prefix + "218");
        EXPECT_EQ(texts.ErrorText.last(), c.prefix + "243");
        EXPECT_EQ(texts.okCaption, c.prefix + "82");
        EXPECT_EQ(texts.startStatus, c.prefix + "185");
        EXPECT_EQ(texts.noGateway, c.prefix + "286");
    }
}

TEST(InitLanguage, AMissingDatabaseLeavesTheTextsEmptyAndIsNotCreated)
{
    QTemporaryDir folder;
    const QString db = folder.filePath("database/LangData.db");
    QString error;
    const SmsTexts texts = SmsTexts::InitLanguage(db, 0, &error);
    EXPECT_FALSE(error.isEmpty());
    // The table keeps its length when nothing is read: StatusCount empty strings.
    EXPECT_EQ(texts.StatusText, QStringList(SmsTexts::StatusCount, QString()));
    EXPECT_TRUE(texts.okCaption.isEmpty());
    EXPECT_FALSE(QFile::exists(db));
}

TEST(InitLanguage, ATableWithoutTheColumnLeavesTheTextsEmpty)
{
    QTemporaryDir folder;
    smstest::writeLangData(folder.path());
    QString error;
    // Language 3 has no column in the written table, which fails the read like a missing database.
    const SmsTexts texts = SmsTexts::InitLanguage(folder.filePath("database/LangData.db"), 3, &error);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(texts.startStatus.isEmpty());
}

// The file is loaded before return, and only then are the temporary folder and the file removed
// with it.
GatewaySettings loadText(const QByteArray &text)
{
    QTemporaryDir folder;
    QFile file(folder.filePath("txtsend.ini"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    return GatewaySettings::load(file.fileName());
}

TEST(GatewaySettings, ReadsBothGateways)
{
    const GatewaySettings s = loadText("; comment\n[Gateway0]\nAddress = 192.0.2.10\nHostName=sms.example.test\n"
                                       "[Gateway1]\nHost=api.example.test\nPort=8080\n");
    EXPECT_EQ(s.gateway0Address, "192.0.2.10");
    EXPECT_EQ(s.gateway0HostName, "sms.example.test");
    // [Gateway0] has no Port line, so 5566 is the default load gives it; blanks around '=' and the
    // ';' line do not disturb the read.
    EXPECT_EQ(s.gateway0Port, 5566);
    EXPECT_EQ(s.gateway1Host, "api.example.test");
    EXPECT_EQ(s.gateway1Port, 8080);
}

TEST(GatewaySettings, MissingFileOrBadPortLeavesAGatewayUnusable)
{
    const GatewaySettings none = GatewaySettings::load(QDir::temp().filePath("no-such-folder/txtsend.ini"));
    EXPECT_TRUE(none.gateway0Address.isEmpty());
    EXPECT_TRUE(none.gateway1Host.isEmpty());
    // Zero, one past the 16-bit range, a word and an empty value each leave the port at 0.
    for (const QByteArray port : {"0", "65536", "eighty", ""}) {
        const GatewaySettings s = loadText("[Gateway1]\nHost=api.example.test\nPort=" + port + "\n");
        EXPECT_EQ(s.gateway1Port, 0) << port.constData();
    }
}

TEST(GatewaySettings, TheShippedFileNamesNoGatewayAddress)
{
    const GatewaySettings s = GatewaySettings::load(QStringLiteral(TXTSEND_SOURCE_DIR "/txtsend.ini"));
    EXPECT_TRUE(s.gateway0Address.isEmpty());
    EXPECT_TRUE(s.gateway1Host.isEmpty());
    EXPECT_EQ(s.gateway0Port, 5566);
    EXPECT_EQ(s.gateway1Port, 80);
}

} // namespace
