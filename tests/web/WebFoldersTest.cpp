// The web folders the build made: what they hold and what their pages may
// carry.

#include "web/TemplateTags.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QStringList Folders{QStringLiteral("httpEnglish"), QStringLiteral("httpBig5"), QStringLiteral("httpGB232")};

QString readPage(const QString &folder, const QString &name)
{
    QFile file(QStringLiteral(KORVA_PROGRAM_DIR "/") + folder + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList tagsOf(const QString &page)
{
    static const QRegularExpression tag(QStringLiteral("<%(.*?)%>"));
    QStringList names;
    for (QRegularExpressionMatchIterator it = tag.globalMatch(page); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

// The names of the fields a form posts.
QStringList fieldsOf(const QString &form)
{
    static const QRegularExpression named(QStringLiteral("<(?:input|select|textarea|button)[^>]*\\bname=\"([^\"]+)\""));
    QStringList names;
    for (QRegularExpressionMatchIterator it = named.globalMatch(form); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

} // namespace

TEST(WebFolders, FilesTagsAndForms)
{
    const QStringList pictures{"BatteryFail.gif", "batteryOKTest.gif", "BatteryOK.gif", "OnNormal.gif", "OnPass.gif",
                               "OnFail.gif", "OffNormal.gif", "OffPass.gif", "OffFail.gif"};
    for (const QString &folder : Folders) {
        SCOPED_TRACE(folder.toStdString());
        const QDir dir(QStringLiteral(KORVA_PROGRAM_DIR "/") + folder);
        ASSERT_TRUE(dir.exists());
        for (const QString &name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            // Browsers refuse answers without a status line: only these get one.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("\\.(htm|gif|jpg)\\z")).match(name).hasMatch()) << name.toStdString();
            if (!name.endsWith(QLatin1String(".htm")))
                continue;
            const QString page = readPage(folder, name);
            EXPECT_TRUE(page.contains(QLatin1String("<meta charset=\"utf-8\">"))) << name.toStdString();
            EXPECT_FALSE(page.contains(QLatin1String("{{"))) << name.toStdString();
            EXPECT_FALSE(page.contains(QLatin1Char('?') + QStringLiteral("a=")) || page.contains(QLatin1String("method=\"get\"")));
            for (const QString &tag : tagsOf(page))
                EXPECT_TRUE(WebSever::TemplateTagNames().contains(tag)) << name.toStdString() << ": " << tag.toStdString();
        }
        for (const QString &picture : pictures) {
            const QImage image(dir.filePath(picture));
            EXPECT_FALSE(image.isNull()) << picture.toStdString();
            EXPECT_TRUE(dir.entryList().contains(picture)) << "exact letter case: " << picture.toStdString();
        }

        // The login page is served to anyone: only the key.
        EXPECT_EQ(tagsOf(readPage(folder, QStringLiteral("login.htm"))), QStringList{QStringLiteral("GETKEY")});

        // The status page: the scale before the gauges, the charts before
        // their pictures and times, the events read before they are shown.
        const QString index = readPage(folder, QStringLiteral("index.htm"));
        const QStringList tags = tagsOf(index);
        ASSERT_FALSE(tags.isEmpty());
        EXPECT_EQ(tags.first(), QStringLiteral("GETMAXVOL"));
        EXPECT_LT(tags.indexOf(QStringLiteral("DRAWBETLINE")), tags.indexOf(QStringLiteral("GETSTRTIME")));
        EXPECT_LT(index.indexOf(QLatin1String("<%DRAWBETLINE%>")), index.indexOf(QLatin1String("bettery.bmp")));
        EXPECT_LT(index.indexOf(QLatin1String("<%DRAWBETLINE%>")), index.indexOf(QLatin1String("temperature.bmp")));
        EXPECT_LT(tags.indexOf(QStringLiteral("Do5EVENT")), tags.indexOf(QStringLiteral("EventTime1")));
        for (const char *wrapped : {"GETVarLoad", "LOADP", "GETTEMPLATER", "TEMPP"}) {
            const qsizetype at = index.indexOf(QStringLiteral("<%%1%>").arg(QLatin1String(wrapped)));
            const bool load = QByteArray(wrapped).contains("LOAD") || QByteArray(wrapped).contains("Load");
            const QString left = load ? QStringLiteral("<%GetLoadOutL%>") : QStringLiteral("<%GetTempOutL%>");
            const QString right = load ? QStringLiteral("<%GetLoadOutR%>") : QStringLiteral("<%GetTempOutR%>");
            EXPECT_LT(index.lastIndexOf(left, at), at) << wrapped;
            EXPECT_LT(index.lastIndexOf(right, at), index.lastIndexOf(left, at)) << wrapped;
        }

        // The control page: its key, and T1 as the only field of each form.
        const QString control = readPage(folder, QStringLiteral("controlmain.htm"));
        EXPECT_TRUE(tagsOf(control).contains(QStringLiteral("GETCONTROLKEY")));
        EXPECT_TRUE(tagsOf(control).contains(QStringLiteral("DelayShuntDownTime")));
        static const QRegularExpression formPattern(QStringLiteral("<form\\b.*?</form>"), QRegularExpression::DotMatchesEverythingOption);
        int forms = 0;
        for (QRegularExpressionMatchIterator it = formPattern.globalMatch(control); it.hasNext(); ++forms)
            EXPECT_EQ(fieldsOf(it.next().captured(0)), QStringList{QStringLiteral("T1")});
        EXPECT_EQ(forms, 11);
    }
}
