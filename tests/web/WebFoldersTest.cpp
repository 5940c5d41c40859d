// The web folders the build made: what they hold and what their pages may
// carry.

#include "web/TemplateTags.h"
#include "web/WebPictureNames.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Checks the web folders the build placed under the program directory for each of the three
// language folders: which files they hold, what their pages contain, and the order of the tags in
// them. `readPage`, `tagsOf`, `fieldsOf` and `formPattern` are shared by the tests, and
// `BuilderPlaceholders` adds the extra tags each page builder's template may carry. Two more tests
// check rows of the language table that end up in attributes, and check that the control page's
// test buttons have distinct labels.
const QStringList Folders{QStringLiteral("httpEnglish"), QStringLiteral("httpBig5"), QStringLiteral("httpGB232")};

QString readPage(const QString &folder, const QString &name)
{
    // The path is program directory, folder and name joined with slashes; an unreadable file
    // yields an empty string, so the later contains checks fail instead of stopping the test.
    QFile file(QStringLiteral(KORVA_PROGRAM_DIR "/") + folder + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList tagsOf(const QString &page)
{
    // The lazy match keeps adjacent tags apart, so "<%A%>x<%B%>" gives A and B rather than one
    // "A%>x<%B"; without DotMatchesEverything a tag cannot span a line break.
    static const QRegularExpression tag(QStringLiteral("<%(.*?)%>"));
    QStringList names;
    for (QRegularExpressionMatchIterator it = tag.globalMatch(page); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

// The names of the fields a form posts.
QStringList fieldsOf(const QString &form)
{
    // Only a double-quoted name inside the opening tag counts, and names come back in document
    // order: `<input type="text" name="T2"><select name="x">` gives T2, x.
    static const QRegularExpression named(QStringLiteral("<(?:input|select|textarea|button)[^>]*\\bname=\"([^\"]+)\""));
    QStringList names;
    for (QRegularExpressionMatchIterator it = named.globalMatch(form); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

// Dots here match newlines, so forms spread over many lines are found, and the lazy match ends
// each form at its own closing tag.
const QRegularExpression formPattern(QStringLiteral("<form\\b.*?</form>"), QRegularExpression::DotMatchesEverythingOption);

// The templates of the page builders and the placeholders they fill.
const QHash<QString, QStringList> BuilderPlaceholders{
    {QStringLiteral("srcMundata.htm"), {QStringLiteral("GETMUNDATA")}},
    {QStringLiteral("srceventselect.htm"), {"GETEventYear", "GETEventMonth", "EventTable"}},
    {QStringLiteral("srceventdata.htm"), {"GETEventYear", "GETEventMonth", "GETEventDay"}},
    {QStringLiteral("srcscheduleshow.htm"), {"GETEventYear", "GETEventMonth", "ScheduleTable"}},
    {QStringLiteral("srcscheduleevent.htm"), {"GETEventYear", "GETEventMonth", "GETEventDay", "GETscheduleevent"}},
};

} // namespace

TEST(WebFolders, FilesTagsAndForms)
{
    const QStringList pictures{"BatteryFail.gif", "batteryOKTest.gif", "BatteryOK.gif", "OnNormal.gif", "OnPass.gif",
                               "OnFail.gif", "OffNormal.gif", "OffPass.gif", "OffFail.gif"};
    for (const QString &folder : Folders) {
        SCOPED_TRACE(folder.toStdString());
        // ASSERT_TRUE leaves the whole test, so a missing folder also skips every folder after it.
        const QDir dir(QStringLiteral(KORVA_PROGRAM_DIR "/") + folder);
        ASSERT_TRUE(dir.exists());
        // AllEntries lists subfolders as well, so any subfolder fails the extension check below.
        for (const QString &name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            // Browsers refuse answers without a status line: only these get one.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("\\.(htm|gif|jpg)\\z")).match(name).hasMatch()) << name.toStdString();
            // Only .htm pages are read; pictures are checked by extension alone here.
            if (!name.endsWith(QLatin1String(".htm")))
                continue;
            const QString page = readPage(folder, name);
            EXPECT_TRUE(page.contains(QLatin1String("<meta charset=\"utf-8\">"))) << name.toStdString();
            EXPECT_FALSE(page.contains(QLatin1String("{{"))) << name.toStdString();
            // Any "?a=" query or GET form fails the page, since forms are expected to post.
            EXPECT_FALSE(page.contains(QLatin1Char('?') + QStringLiteral("a=")) || page.contains(QLatin1String("method=\"get\"")));
            // The tags the builders fill, each once in its template; only
            // known tags besides.
            const QStringList placeholders = BuilderPlaceholders.value(name);
            const QStringList tags = tagsOf(page);
            // A page without an entry in BuilderPlaceholders gets an empty list from value(), so
            // only the names from TemplateTagNames pass there.
            for (const QString &tag : tags)
                EXPECT_TRUE(WebSever::TemplateTagNames().contains(tag) || placeholders.contains(tag))
                    << name.toStdString() << ": " << tag.toStdString();
            // Zero or two copies both fail: srceventdata.htm needs GETEventDay exactly once.
            for (const QString &placeholder : placeholders)
                EXPECT_EQ(tags.count(placeholder), 1) << name.toStdString() << ": " << placeholder.toStdString();
            // Every form posts T1 alone, or T2 with a field after it (the
            // tenth field ends at the next "&").
            for (QRegularExpressionMatchIterator it = formPattern.globalMatch(page); it.hasNext();) {
                const QStringList fields = fieldsOf(it.next().captured(0));
                // {T1} passes, and so does {T2, T3}; {T2} alone or {T1, T3} fails, and a form with
                // no named field passes.
                EXPECT_TRUE(fields.isEmpty() || fields == QStringList{QStringLiteral("T1")}
                            || (fields.size() >= 2 && fields.first() == QLatin1String("T2")))
                    << name.toStdString() << ": " << fields.join(u',').toStdString();
            }
        }
        for (const QString &picture : pictures) {
            // A missing file or one Qt cannot decode leaves the image null.
            const QImage image(dir.filePath(picture));
            EXPECT_FALSE(image.isNull()) << picture.toStdString();
            // entryList compares exact strings, so a name that only loads because the file system
            // ignores letter case still fails.
            EXPECT_TRUE(dir.entryList().contains(picture)) << "exact letter case: " << picture.toStdString();
        }

        // The login page is served to anyone: only the key, and what it
        // answers (a request not looked at for a login).
        EXPECT_EQ(tagsOf(readPage(folder, QStringLiteral("login.htm"))), (QStringList{"GETANSWER", "GETKEY"}));

        // The status page: the scale before the gauges, the charts before
        // their pictures and times, the events read before they are shown.
        const QString index = readPage(folder, QStringLiteral("index.htm"));
        const QStringList tags = tagsOf(index);
        // The index checks below read tags.first(), so an empty list stops the test here.
        ASSERT_FALSE(tags.isEmpty());
        EXPECT_EQ(tags.first(), QStringLiteral("GETMAXVOL"));
        EXPECT_LT(tags.indexOf(QStringLiteral("DRAWBETLINE")), tags.indexOf(QStringLiteral("GETSTRTIME")));
        // These compare positions in the raw text, so the picture file names must appear after the
        // DRAWBETLINE tag.
        EXPECT_LT(index.indexOf(QLatin1String("<%DRAWBETLINE%>")), index.indexOf(QLatin1String("bettery.bmp")));
        EXPECT_LT(index.indexOf(QLatin1String("<%DRAWBETLINE%>")), index.indexOf(QLatin1String("temperature.bmp")));
        EXPECT_LT(tags.indexOf(QStringLiteral("Do5EVENT")), tags.indexOf(QStringLiteral("EventTime1")));
        for (const char *wrapped : {"GETVarLoad", "LOADP", "GETTEMPLATER", "TEMPP"}) {
            const qsizetype at = index.indexOf(QStringLiteral("<%%1%>").arg(QLatin1String(wrapped)));
            // GETVarLoad and LOADP take the load markers, while GETTEMPLATER and TEMPP take the
            // temperature markers.
            const bool load = QByteArray(wrapped).contains("LOAD") || QByteArray(wrapped).contains("Load");
            const QString left = load ? QStringLiteral("<%GetLoadOutL%>") : QStringLiteral("<%GetTempOutL%>");
            const QString right = load ? QStringLiteral("<%GetLoadOutR%>") : QStringLiteral("<%GetTempOutR%>");
            // Searching backward from the tag's own position finds the nearest left marker before
            // it.
            EXPECT_LT(index.lastIndexOf(left, at), at) << wrapped;
            // No right marker may sit between that left marker and the tag: "R…L…<%LOADP%>"
            // passes, "L…R…<%LOADP%>" fails.
            EXPECT_LT(index.lastIndexOf(right, at), index.lastIndexOf(left, at)) << wrapped;
        }

        // The control page: its key, and T1 as the only field of each form.
        const QString control = readPage(folder, QStringLiteral("controlmain.htm"));
        EXPECT_TRUE(tagsOf(control).contains(QStringLiteral("GETCONTROLKEY")));
        EXPECT_TRUE(tagsOf(control).contains(QStringLiteral("DelayShuntDownTime")));
        // The loop's increment counts the forms, and each one must post T1 alone.
        int forms = 0;
        for (QRegularExpressionMatchIterator it = formPattern.globalMatch(control); it.hasNext(); ++forms)
            EXPECT_EQ(fieldsOf(it.next().captured(0)), QStringList{QStringLiteral("T1")});
        EXPECT_EQ(forms, 11);
    }
}

TEST(WebFolders, DataAndCalendarPagesAndTheirPictures)
{
    // True only when first is found and second occurs after that first occurrence; in "B A B" with
    // first A and second B it is true, because only the later B counts.
    const auto before = [](const QString &page, const QString &first, const QString &second) {
        const qsizetype a = page.indexOf(first);
        return a >= 0 && page.indexOf(second, a) > a;
    };
    for (const QString &folder : Folders) {
        SCOPED_TRACE(folder.toStdString());
        // The hour's rows inside a table, the load and temperature titles
        // commented out for a UPS without them.
        const QString mundata = readPage(folder, QStringLiteral("srcMundata.htm"));
        EXPECT_TRUE(before(mundata, QStringLiteral("<table"), QStringLiteral("<%GETMUNDATA%>")));
        EXPECT_TRUE(before(mundata, QStringLiteral("<%GETMUNDATA%>"), QStringLiteral("</table>")));
        // The header cell must sit directly between the two markers, with plain text inside it.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("<%GetLoadOutL%><th>[^<]+</th><%GetLoadOutR%>")).match(mundata).hasMatch());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("<%GetTempOutL%><th>[^<]+</th><%GetTempOutR%>")).match(mundata).hasMatch());

        const QString data = readPage(folder, QStringLiteral("data.htm"));
        EXPECT_TRUE(data.contains(QLatin1String("action=\"/Mundata.htm\"")));
        EXPECT_TRUE(data.contains(QLatin1String("action=\"/showpic.htm\"")));
        for (const char *chart : {"showpic.htm", "showpic1.htm"}) {
            const QString page = readPage(folder, QLatin1String(chart));
            // The chart source is matched unquoted, exactly as written here.
            EXPECT_TRUE(page.contains(QLatin1String("src=chart.bmp"))) << chart;
            EXPECT_TRUE(before(page, QStringLiteral("<%GETSTRTIME%>"), QStringLiteral("<%GETENDTIME%>"))) << chart;
        }

        // The month pages name a day by postdata and post their months.
        for (const char *month : {"srceventselect.htm", "srcscheduleshow.htm"}) {
            const QString page = readPage(folder, QLatin1String(month));
            // The exact function signatures are matched, so renaming a parameter fails the check.
            EXPECT_TRUE(page.contains(QLatin1String("function postdata(day)"))) << month;
            EXPECT_TRUE(page.contains(QLatin1String("function goMonth(form, step)"))) << month;
        }
        // The day's rows and the closing tags are the builder's.
        const QString eventDay = readPage(folder, QStringLiteral("srceventdata.htm"));
        // The last "<table" coming after the last "</table>" means the template ends inside an
        // open table.
        EXPECT_GT(eventDay.lastIndexOf(QLatin1String("<table")), eventDay.lastIndexOf(QLatin1String("</table>")));
        EXPECT_FALSE(eventDay.contains(QLatin1String("</html>")));
        EXPECT_TRUE(readPage(folder, QStringLiteral("schedule.htm")).contains(QLatin1String("location.replace(\"/scheduleshow.htm\")")));
        const QString scheduleDay = readPage(folder, QStringLiteral("srcscheduleevent.htm"));
        EXPECT_TRUE(scheduleDay.contains(QLatin1String("function delEvent(code)")));
        // The schedule day template must carry the control key exactly once.
        EXPECT_EQ(tagsOf(scheduleDay).count(QStringLiteral("GETCONTROLKEY")), 1);
        EXPECT_TRUE(scheduleDay.contains(QLatin1String("action=\"/scheduleevent.htm\"")));

        const QDir dir(QStringLiteral(KORVA_PROGRAM_DIR "/") + folder);
        // Event pictures ev1.jpg to ev12.jpg must each be 24 by 24; a missing file gives a null
        // size and fails.
        for (int type = 1; type <= 12; ++type)
            EXPECT_EQ(QImage(dir.filePath(QStringLiteral("ev%1.jpg").arg(type))).size(), QSize(24, 24)) << type;
        // Each name in WebPictureNames::ActionPictures must load as 32 by 32.
        for (const char *action : WebPictureNames::ActionPictures)
            EXPECT_EQ(QImage(dir.filePath(QLatin1String(action))).size(), QSize(32, 32)) << action;
    }
}

// Language texts the pages put into attributes: the delete buttons' value='…'
// and the pictures' alt="…".
TEST(WebFolders, LanguageTextsFitTheirAttributes)
{
    QFile table(QStringLiteral(KORVA_SOURCE_DIR "/data/lang/LangData.tsv"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    // These rows go inside single-quoted value attributes, so an apostrophe would end the
    // attribute early.
    const QList<int> deleteChoices{106, 91, 93, 94};
    QList<int> inAlt{95, 96, 3, 97, 98, 99, 100, 101, 112};
    // Rows 131 to 142 join the nine above, giving 21 alt rows.
    for (int row = 131; row <= 142; ++row)
        inAlt << row;
    int checked = 0;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(u'\t');
        // A line with a non-numeric first field gives 0, which no list holds, so it is skipped.
        const int row = fields.value(0).toInt();
        if (!deleteChoices.contains(row) && !inAlt.contains(row))
            continue;
        ++checked;
        // Columns 1 to 3 after the row number are checked for each listed row.
        for (const QString &text : fields.mid(1, 3)) {
            EXPECT_FALSE(text.isEmpty()) << row;
            EXPECT_FALSE(deleteChoices.contains(row) && text.contains(u'\'')) << row;
            EXPECT_FALSE(inAlt.contains(row) && text.contains(u'"')) << row;
        }
    }
    // With 4 delete rows and 21 alt rows, exactly 25 lines must match; a missing row or a
    // duplicated one changes the count.
    EXPECT_EQ(checked, deleteChoices.size() + inAlt.size());
}

// The control page's test buttons each say which test they start, in every
// language.
TEST(WebFolders, EachTestButtonHasALabelOfItsOwn)
{
    // Ids may hold only lowercase letters and hyphens, and a label may not contain "<".
    static const QRegularExpression button(QStringLiteral("<button id=\"([a-z-]+)\">([^<]+)</button>"));
    const QStringList tests{QStringLiteral("self-test"), QStringLiteral("test-low"), QStringLiteral("test-timed"),
                            QStringLiteral("cancel-test")};
    for (const QString &folder : Folders) {
        QHash<QString, QString> labels;
        // If an id repeats, the last label found for it is kept.
        for (QRegularExpressionMatchIterator it = button.globalMatch(readPage(folder, QStringLiteral("controlmain.htm"))); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            labels.insert(m.captured(1), m.captured(2));
        }
        QStringList seen;
        for (const QString &id : tests) {
            EXPECT_TRUE(labels.contains(id)) << folder.toStdString() << " " << id.toStdString();
            // A missing id reads as an empty label, so a second missing id also fails as a repeat.
            EXPECT_FALSE(seen.contains(labels.value(id))) << folder.toStdString() << " " << id.toStdString() << " reads as another";
            seen << labels.value(id);
        }
    }
}
