// The template tags on small pages, with readings set by the test.

#include "WebFixture.h"

#include "core/DataCenterReadings.h"
#include "core/Settings.h"
#include "web/Form8.h"
#include "web/TemplateTags.h"
#include "web/WebFiles.h"
#include "web/WebSever.h"

using namespace webtest;

namespace {

class WebTagsTest : public WebFixture
{
protected:
    QString apply(const QString &page)
    {
        QString text = page;
        WebSever::ApplyTemplateTags(text);
        return text;
    }
};

} // namespace

TEST_F(WebTagsTest, ValuesAndTheirEdges)
{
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
    const Case cases[] = {
        {"<%GETMAXVOL%> <%INVOLP%>", QStringLiteral("250 91")},
        {"<%INVOLP%><%GETTIME%>", QStringLiteral("<%INVOLP%><%GETTIME%>")},    // no M yet: both stay
        {"<%GETTIME%> <%OUTVOLP%>", QStringLiteral("12:00:00 <%OUTVOLP%>")},
        {"<%GETTIME%><%NoSuchTag%>|<%getkey%>|", QStringLiteral("12:00:00||")},
        {"<%GETTIME%> <%GETTIME", QStringLiteral("12:00:00 <%GETTIME")},       // unclosed: the rest stays
        {"<%GETUPSMODE%>|<%GetTypeName%>|<%GETBatteryOKFileName%>",
         QStringLiteral("OFF-Line Boost mode|\"OffNormal.gif\"|\"BatteryOK.gif\"")},
        {"<%GETCompanyName%>|<%GETUPSModel%>", QStringLiteral("x&lt;%GETKEY%&gt;|&lt;b&gt;M&amp;1&lt;/b&gt;")},
        {"<%GETVarLoad%>|<%LOADP%>|<%TEMPP%>|<%GETTEMPLATER%>|<%GetLoadOutL%>x<%GetLoadOutR%>|<%GetTempOutL%>",
         QStringLiteral("||||<!--x-->|<!--")},
        {"<%GETFrequency%> <%HZP%> <%GETRatingCurrent%> <%DelayShuntDownTime%> <%VARUPStype%><%VARUtility%><%VARIsConnect%>",
         QStringLiteral("50.1 50 3 1 101")},
        {"<%GETINPOWERON%>", QStringLiteral("Mains normal")},
        {"<%DRAWBETLINE%>[<%GETSTRTIME%>-<%GETENDTIME%>]", QStringLiteral("[11:00:00-12:00:00]")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(apply(QString::fromUtf8(c.page)), c.expected) << c.page;

    r.StatusUtilityFail = DataCenter::True;
    r.StatusStandbyType = DataCenter::False;
    r.HasLoad = DataCenter::True;
    r.HasTemperature = DataCenter::True;
    r.LoadPercent = 45;
    r.UPSTemp = 35.5f;
    DataCenter::settings().Celsius = false;
    EXPECT_EQ(apply(QStringLiteral("<%GETINPOWERON%>|<%GetTypeName%>|<%GETBatteryOKFileName%>|<%GETVarLoad%> <%LOADP%>|<%GETTEMPLATER%> <%TEMPP%>")),
              QStringLiteral("<font color='#FF0000'>Mains failure</font> |\"OnFail.gif\"|\"batteryOKTest.gif\"|45 37|95.9 F 63"));
    r.StatusUPSFail = DataCenter::True;
    EXPECT_EQ(apply(QStringLiteral("<%GETBatteryOKFileName%>")), QStringLiteral("\"BatteryFail.gif\""));
}

TEST_F(WebTagsTest, KeysAndTheFiveLatestEvents)
{
    EXPECT_EQ(apply(QStringLiteral("<%GETKEY%>")), WebSever::SessionKey);
    const QString first = apply(QStringLiteral("<%GETCONTROLKEY%>"));
    EXPECT_EQ(first, WebSever::ControlKey);
    EXPECT_NE(apply(QStringLiteral("<%GETCONTROLKEY%>")), first) << "every page serves a new control key";

    EXPECT_EQ(apply(QStringLiteral("<%Do5EVENT%>[<%Event1%>]")), QStringLiteral("[]")) << "no rows: nothing";
    for (int type : {1, 3, 4, 3, 6, 12})
        folder.exec(folder.eventDb(), QStringLiteral("INSERT INTO allevent VALUES ('2024-05-07 11:0%1:00', %2)").arg(type % 10).arg(type));
    EXPECT_EQ(apply(QStringLiteral("<%Do5EVENT%><%Event1%>|<%EventTime1%>|<%Event2%>|<%Event5%>")),
              QStringLiteral("UPS self-test|2024/5/7 11:02:00|Power failure|UPS connected"));
    // A row of no known type ends the replacement; the entries read before stay.
    folder.exec(folder.eventDb(), QStringLiteral("INSERT INTO allevent VALUES ('2024-05-07 11:59:00', 13)"));
    EXPECT_EQ(apply(QStringLiteral("<%GETTIME%><%Do5EVENT%><%Event1%>")), QStringLiteral("12:00:00<%Do5EVENT%><%Event1%>"));
    EXPECT_EQ(WebSever::ReplaceTag(QStringLiteral("a<%X%>b"), QStringLiteral("<%X%>"), QStringLiteral("1")), QStringLiteral("a1b"));
    EXPECT_EQ(WebSever::ReplaceTag(QStringLiteral("ab"), QStringLiteral("<%X%>"), QStringLiteral("1")), QString());
}
