// The one-block MD5 against the table the page script is tested with too.

#include "web/MD5BAS.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <stdexcept>

// Each vector's text must give its recorded hash. The "standard" flag records whether that hash
// also equals Qt's MD5 of the text's Latin-1 bytes, so the table marks where this hash agrees with
// standard MD5 and where it departs from it.
TEST(WebMd5, SharedVectorTable)
{
    QFile file(QStringLiteral(KORVA_SOURCE_DIR "/tests/web/md5-vectors.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray vectors = table.value(QStringLiteral("vectors")).toArray();
    // The floor of ten keeps a missing, empty or cut-short table from passing with no checks run.
    ASSERT_GE(vectors.size(), 10);
    for (const QJsonValue &v : vectors) {
        const QString text = v[QStringLiteral("text")].toString();
        const QString hash = MD5BAS::MD5Hex(text);
        EXPECT_EQ(hash, v[QStringLiteral("hash")].toString()) << v[QStringLiteral("note")].toString().toStdString();
        const QString standard = QString::fromLatin1(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex());
        EXPECT_EQ(hash == standard, v[QStringLiteral("standard")].toBool()) << v[QStringLiteral("note")].toString().toStdString();
    }
    // Texts under "failures" must throw, while a text of exactly MaxLength characters must not.
    for (const QJsonValue &v : table.value(QStringLiteral("failures")).toArray())
        EXPECT_ANY_THROW(MD5BAS::MD5Hex(v[QStringLiteral("text")].toString())) << v[QStringLiteral("note")].toString().toStdString();
    EXPECT_NO_THROW(MD5BAS::MD5Hex(QString(MD5BAS::MaxLength, QLatin1Char('y'))));
}
