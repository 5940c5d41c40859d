// The template tags on small pages, with readings set by the test.

#include "WebFixture.h"

#include "core/DataCenterReadings.h"
#include "core/Settings.h"
#include "platform/ErrorList.h"
#include "web/ControlKeys.h"
#include "web/Form8.h"
#include "web/TemplateTags.h"
#include "web/WebFiles.h"
#include "web/WebSever.h"

#include <QRegularExpression>

using namespace webtest;

namespace {

class WebTagsTest : public WebFixture
{
protected:
    // Runs the tag pass on a page given as text, so each case checks the replaced text without a
    // request to the server.
    QString apply(const QString &page)
    {
        // ApplyTemplateTags rewrites its argument in place, so a copy is changed and returned and
        // the caller's page stays as it was.
        QString text = page;
        WebSever::ApplyTemplateTags(text);
        return text;
    }
};

} // namespace

TEST_F(WebTagsTest, ValuesAndTheirEdges)
{
    // The cases below read the shared readings record through this reference, so every value set
    // here is what the tags see.
    DataCenter::UPSReadingsRecord &r = DataCenter::UPSReadings;
    r.RatingVolt = 230;
    r.InputVolt = 229.5f;
    r.OutputVolt = 230.1f;
    r.BatteryVolt = 2.3f;
    r.Frequency = 50.1f;
    r.LinkOK = DataCenter::True;
    r.StatusStandbyType = DataCenter::True;
    r.UPSCompany = QStringLiteral("x<%GETKEY%>");
    r.UPSModel = QStringLiteral("<b>M&1</b>");
    r.RatingCurrent = 3;
    r.HasLoad = DataCenter::False;
    r.HasTemperature = DataCenter::False;

    struct Case {
        const char *page;
        QString expected;
    };
    // INVOLP has a value only after GETMAXVOL in the same page: the first case shows 91, while in
    // the second and third no scale has come, so INVOLP and OUTVOLP give nothing and the pass goes
    // on to GETTIME. Tag names are matched by case, as getkey yields nothing.
    const Case cases[] = {
        {"<%GETMAXVOL%> <%INVOLP%>", QStringLiteral("250 91")},
        {"<%INVOLP%><%GETTIME%>", QStringLiteral("12:00:00")},    // no M yet: no value, and on
        {"<%GETTIME%> <%OUTVOLP%>", QStringLiteral("12:00:00 ")},
        {"<%GETTIME%><%NoSuchTag%>|<%getkey%>|", QStringLiteral("12:00:00||")},
        {"<%GETTIME%> <%GETTIME", QStringLiteral("12:00:00 <%GETTIME")},       // unclosed: the rest stays
        {"<%GETUPSMODE%>|<%GetTypeName%>|<%GETBatteryOKFileName%>",
         QStringLiteral("Line mode, normal|\"OffNormal.gif\"|\"BatteryOK.gif\"")},
        {"<%GETCompanyName%>|<%GETUPSModel%>", QStringLiteral("x&lt;%GETKEY%&gt;|&lt;b&gt;M&amp;1&lt;/b&gt;")},
        {"<%GETVarLoad%>|<%LOADP%>|<%TEMPP%>|<%GETTEMPLATER%>|<%GetLoadOutL%>x<%GetLoadOutR%>|<%GetTempOutL%>",
         QStringLiteral("||||<!--x-->|<!--")},
        {"<%GETFrequency%> <%HZP%> <%GETRatingCurrent%> <%DelayShuntDownTime%> <%VARUPStype%><%VARUtility%><%VARIsConnect%>",
         QStringLiteral("50.1 50 3 1 101")},
        {"<%GETINPOWERON%>", QStringLiteral("Mains normal")},
        {"<%DRAWBETLINE%>[<%GETSTRTIME%>-<%GETENDTIME%>]", QStringLiteral("[11:00:00-12:00:00]")},
    };
    // Each failure prints its page, so the failing case can be told from the others.
    for (const Case &c : cases)
        EXPECT_EQ(apply(QString::fromUtf8(c.page)), c.expected) << c.page;
    // The two gauges without a scale were said.
    const QStringList lines = korva::ErrorList::instance().lines();
    // INVOLP failed only in the second case and OUTVOLP only in the third, so each is said exactly
    // once.
    EXPECT_EQ(lines.filter(QStringLiteral("the tag INVOLP has no value")).size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("the tag OUTVOLP has no value")).size(), 1);

    // The mode in the page's language: the main window's texts of the modes.
    r.StatusBypassActive = DataCenter::True;
    // Standby type and bypass together read as AVR boost/buck; bypass alone is Bypass active,
    // neither is On-line mode, and standby alone was Line mode in the cases above.
    EXPECT_EQ(apply(QStringLiteral("<%GETUPSMODE%>")), QStringLiteral("AVR boost/buck active"));
    r.StatusStandbyType = DataCenter::False;
    EXPECT_EQ(apply(QStringLiteral("<%GETUPSMODE%>")), QStringLiteral("Bypass active"));
    r.StatusBypassActive = DataCenter::False;
    EXPECT_EQ(apply(QStringLiteral("<%GETUPSMODE%>")), QStringLiteral("On-line mode, normal"));

    r.StatusUtilityFail = DataCenter::True;
    r.HasLoad = DataCenter::True;
    r.HasTemperature = DataCenter::True;
    r.LoadPercent = 45;
    r.UPSTemp = 35.5f;
    DataCenter::settings().Celsius = false;
    // With Celsius off, 35.5 C is shown as 95.9 F (35.5 × 9 / 5 + 32); a mains failure turns the
    // mains text red and changes both pictures.
    EXPECT_EQ(apply(QStringLiteral("<%GETINPOWERON%>|<%GetTypeName%>|<%GETBatteryOKFileName%>|<%GETVarLoad%> <%LOADP%>|<%GETTEMPLATER%> <%TEMPP%>")),
              QStringLiteral("<font color='#FF0000'>Mains failure</font> |\"OnFail.gif\"|\"batteryOKTest.gif\"|45 37|95.9 F 63"));
    r.StatusUPSFail = DataCenter::True;
    // A UPS failure takes the battery picture over from the test picture chosen above.
    EXPECT_EQ(apply(QStringLiteral("<%GETBatteryOKFileName%>")), QStringLiteral("\"BatteryFail.gif\""));
}

TEST_F(WebTagsTest, KeysAndTheFiveLatestEvents)
{
    // GETKEY gives the session key as it stands, while each GETCONTROLKEY issues a fresh key, the
    // one ControlKeys::last then returns.
    EXPECT_EQ(apply(QStringLiteral("<%GETKEY%>")), WebSever::SessionKey);
    const QString first = apply(QStringLiteral("<%GETCONTROLKEY%>"));
    EXPECT_EQ(first, ControlKeys::last());
    EXPECT_NE(apply(QStringLiteral("<%GETCONTROLKEY%>")), first) << "every page serves a new control key";

    EXPECT_EQ(apply(QStringLiteral("<%Do5EVENT%>[<%Event1%>]")), QStringLiteral("[]")) << "no rows: nothing";
    // The minute comes from type % 10, so type 12 lands at 11:02; Event1 is that row though
    // another row has 11:06, so the five are not ordered by the time column.
    for (int type : {1, 3, 4, 3, 6, 12})
        folder.exec(folder.eventDb(), QStringLiteral("INSERT INTO allevent VALUES ('2024-05-07 11:0%1:00', %2)").arg(type % 10).arg(type));
    const QString fiveEvents = QStringLiteral("<%Do5EVENT%><%Event1%>|<%EventTime1%>|<%Event2%>|<%Event5%>");
    const QString latest = QStringLiteral("UPS self-test|2024/5/7 11:02:00|Power failure|UPS connected");
    EXPECT_EQ(apply(fiveEvents), latest);
    // A row of no known type, or without a date, is passed over as the event
    // pages pass it over, however many there are.
    for (const char *row : {"('2024-05-07 11:59:00', 13)", "('2024-05-07 11:59:00', 0)", "('2024-05-07 11:59:00', -6)",
                            "('2024-05-07 11:59:00', NULL)", "('2024-05-07 11:59:00', '6x')", "(NULL, 6)"}) {
        // Ten copies of each bad row, more than the five slots, show that rejected rows never push
        // the good ones out.
        for (int i = 0; i < 10; ++i)
            folder.exec(folder.eventDb(), QStringLiteral("INSERT INTO allevent VALUES ") + QLatin1String(row));
        EXPECT_EQ(apply(fiveEvents), latest) << row;
    }
    // Skipped rows are passed over quietly: they add no line to the error list.
    EXPECT_TRUE(korva::ErrorList::instance().lines().isEmpty()) << korva::ErrorList::instance().lines().join(u'\n').toStdString();
    // An event table that cannot be read: no value, an error line, and the
    // rest of the page all the same.
    folder.exec(folder.eventDb(), QStringLiteral("DROP TABLE allevent"));
    // With the table gone, Event1 still holds the value from the last good read, and GETTIME after
    // it is still replaced.
    EXPECT_EQ(apply(QStringLiteral("<%Do5EVENT%>[<%Event1%>]<%GETTIME%>")), QStringLiteral("[UPS self-test]12:00:00"));
    EXPECT_EQ(korva::ErrorList::instance().lines().filter(QStringLiteral("the tag Do5EVENT has no value")).size(), 1);
    EXPECT_EQ(WebSever::ReplaceTag(QStringLiteral("a<%X%>b"), QStringLiteral("<%X%>"), QStringLiteral("1")), QStringLiteral("a1b"));
    // A tag missing from the text gives an empty string, not the text unchanged.
    EXPECT_EQ(WebSever::ReplaceTag(QStringLiteral("ab"), QStringLiteral("<%X%>"), QStringLiteral("1")), QString());
}

// The status page as a browser shows it (comments left out): while the UPS
// is not connected, what it reported last is not known any more.
TEST_F(WebTagsTest, TheStatusPageShowsNoReadingWhileTheUpsIsNotConnected)
{
    // Every cell of the status page gets a reading, so the linked page has a known value to
    // compare for each.
    DataCenter::UPSReadingsRecord &r = DataCenter::UPSReadings;
    r.LinkOK = DataCenter::True;
    r.HasLoad = DataCenter::True;
    r.HasTemperature = DataCenter::True;
    r.RatingVolt = 230;
    r.RatingCurrent = 3;
    r.RatingFreq = 50;
    r.InputVolt = 229.5f;
    r.OutputVolt = 230.1f;
    r.LoadPercent = 45;
    r.Frequency = 50.1f;
    r.BatteryVolt = 2.3f;
    r.UPSTemp = 35.5f;
    r.UPSCompany = QStringLiteral("Firm");
    r.UPSModel = QStringLiteral("M1");
    r.UPSVersion = QStringLiteral("V2");
    DataCenter::settings().Celsius = true;
    const QString cookie = logIn();
    // Comments are cut out so hidden markup, such as the load and temperature wrappers, does not
    // count as shown text.
    const auto shown = [&] {
        static const QRegularExpression comment(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption);
        return QString::fromUtf8(get(QStringLiteral("/index.htm"), cookie).bytes).remove(comment);
    };
    // Takes the text of the table cell with the given id, drops any tags inside it and trims the
    // spaces around it.
    const auto cell = [](const QString &page, const char *id) {
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        const QRegularExpression td(QStringLiteral("id=\"%1\">(.*?)</td>").arg(QLatin1String(id)),
                                    QRegularExpression::DotMatchesEverythingOption);
        return td.match(page).captured(1).remove(tag).trimmed();
    };
    const struct {
        const char *id;
        const char *linked;
    } cells[] = {
        {"mode", "On-line mode, normal"}, {"mains", "Mains normal"},   {"input-voltage", "229.5 V"},
        {"output-voltage", "230.1 V"},   {"load", "45 %"},             {"frequency", "50.1 Hz"},
        {"temperature", "35.5 C"},        {"rated-voltage", "230 V"},   {"rated-current", "3 A"},
        {"rated-frequency", "50 Hz"},     {"company", "Firm"},          {"model", "M1"},
        {"version", "V2"},
    };
    const QString linked = shown();
    // State is checked apart from the loop, since the unlinked page expects Not connected there
    // rather than Not known.
    EXPECT_EQ(cell(linked, "state"), QStringLiteral("Normal"));
    for (const auto &c : cells)
        EXPECT_EQ(cell(linked, c.id), QLatin1String(c.linked)) << c.id;
    EXPECT_TRUE(linked.contains(QLatin1String("id=\"status-picture\"")));
    EXPECT_TRUE(linked.contains(QLatin1String("id=\"battery-picture\"")));

    // The link is lost: the readings are cleared, the status bits stay.
    DataCenter::ClearReadings();
    r.LinkOK = DataCenter::False;
    const QString unlinked = shown();
    EXPECT_EQ(cell(unlinked, "state"), QStringLiteral("Not connected"));
    for (const auto &c : cells)
        EXPECT_EQ(cell(unlinked, c.id), QStringLiteral("Not known")) << c.id;
    EXPECT_FALSE(unlinked.contains(QLatin1String("id=\"status-picture\"")));
    EXPECT_FALSE(unlinked.contains(QLatin1String("id=\"battery-picture\"")));
}
