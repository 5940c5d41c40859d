// The event-log and schedule pages over a real Event.db: the month and day
// pages as written into the web folder, and the schedule rows the day
// page's posts add and delete.

#include "WebFixture.h"

#include "core/Settings.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "scheduler/ScheduleDay.h"
#include "web/ControlKeys.h"
#include "web/WebSever.h"

#include <QFile>

using namespace webtest;

namespace {

class WebCalendarsTest : public WebFixture
{
protected:
    void SetUp() override
    {
        WebFixture::SetUp();
        schedule::RunTodayEvent = {};
        schedule::RunTodayDate = QDate();
        cookie = logIn();
    }

    // Templates that hold nothing but their placeholders, for exact pages.
    void bareTemplates()
    {
        write(QStringLiteral("srceventselect.htm"), "<%GETEventYear%>|<%GETEventMonth%>|<%EventTable%>");
        write(QStringLiteral("srceventdata.htm"), "<%GETEventYear%>|<%GETEventMonth%>|<%GETEventDay%><table>");
        write(QStringLiteral("srcscheduleshow.htm"), "<%GETEventYear%>|<%GETEventMonth%>|<%ScheduleTable%>");
        write(QStringLiteral("srcscheduleevent.htm"), "<%GETEventYear%>|<%GETEventMonth%>|<%GETEventDay%>|<%GETscheduleevent%>");
    }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(webFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    void sql(const QString &statements) { folder.exec(folder.eventDb(), statements); }
    QStringList scheduleRows() const
    {
        return folder.query(folder.eventDb(), QStringLiteral("SELECT munber, date, time, event, rept, note FROM schedule ORDER BY rowid"));
    }
    QString page(const QString &name) const { return QString::fromUtf8(fileBytes(name)); }

    Reply postField(const QString &path, const QString &field, const QString &text)
    {
        return post(path, (field + u'=' + text).toUtf8(), cookie);
    }
    Reply postT1(const QString &path, const QString &text) { return postField(path, QStringLiteral("T1"), text); }
    // The day page's add-or-delete post, with the control password's hash
    // of the key the last page carried when asked.
    Reply postT2(const QString &fields, bool hashed = false)
    {
        return post(QStringLiteral("/scheduleevent.htm"),
                    ("T2=" + fields + "&K=" + (hashed ? ControlKeys::hash(ControlKeys::last()) : QString())).toUtf8(), cookie);
    }

    QString cookie;
};

// Events around 7 May 2024 (the test's today) and the turn of the year.
const char *const Events =
    "INSERT INTO allevent VALUES ('2024-04-30 23:59:59', 7), ('2024-05-03 10:00:00', 1), ('2024-05-03 11:00:00', 6),"
    " ('2024-05-07 00:00:00', 3), ('2024-05-07 23:59:59', 4), ('2024-05-08 00:00:00', 5), ('2024-05-20 08:00:00', 13),"
    " ('2024-12-31 23:00:00', 12), ('2025-01-01 00:00:00', 2)";

} // namespace

TEST_F(WebCalendarsTest, EventMonthPage)
{
    sql(QString::fromLatin1(Events));
    bareTemplates();
    ASSERT_TRUE(isOk(get(QStringLiteral("/eventselect.htm"), cookie)));
    // Types 1 and 6 on the 3rd; today, the 7th, highlighted; an event of no
    // known type (the 20th) and those of other months left out.
    EXPECT_EQ(page(QStringLiteral("eventselect.htm")),
              QStringLiteral(
                  "2024|5|\r\n"
                  "<tr><td></td><td></td><td></td><td onclick = 'postdata(1);'>1<br><br><br></td><td onclick = 'postdata(2);'>2<br><br><br></td><td onclick = 'postdata(3);'>3<br><img border=0 src=ev1.jpg width=24 height=24 alt=\"Program started\" ><br><img border=0 src=ev6.jpg width=24 height=24 alt=\"Power failure\" ><br></td><td onclick = 'postdata(4);'>4<br><br><br></td></tr>\r\n"
                  "<tr><td onclick = 'postdata(5);'>5<br><br><br></td><td onclick = 'postdata(6);'>6<br><br><br></td><td bgcolor=#99CCFF onclick = 'postdata(7);'>7<br><img border=0 src=ev3.jpg width=24 height=24 alt=\"UPS connected\" ><img border=0 src=ev4.jpg width=24 height=24 alt=\"Connection lost\" ><br><br></td><td onclick = 'postdata(8);'>8<br><br><img border=0 src=ev5.jpg width=24 height=24 alt=\"PC shutdown\" ><br></td><td onclick = 'postdata(9);'>9<br><br><br></td><td onclick = 'postdata(10);'>10<br><br><br></td><td onclick = 'postdata(11);'>11<br><br><br></td></tr>\r\n"
                  "<tr><td onclick = 'postdata(12);'>12<br><br><br></td><td onclick = 'postdata(13);'>13<br><br><br></td><td onclick = 'postdata(14);'>14<br><br><br></td><td onclick = 'postdata(15);'>15<br><br><br></td><td onclick = 'postdata(16);'>16<br><br><br></td><td onclick = 'postdata(17);'>17<br><br><br></td><td onclick = 'postdata(18);'>18<br><br><br></td></tr>\r\n"
                  "<tr><td onclick = 'postdata(19);'>19<br><br><br></td><td onclick = 'postdata(20);'>20<br><br><br></td><td onclick = 'postdata(21);'>21<br><br><br></td><td onclick = 'postdata(22);'>22<br><br><br></td><td onclick = 'postdata(23);'>23<br><br><br></td><td onclick = 'postdata(24);'>24<br><br><br></td><td onclick = 'postdata(25);'>25<br><br><br></td></tr>\r\n"
                  "<tr><td onclick = 'postdata(26);'>26<br><br><br></td><td onclick = 'postdata(27);'>27<br><br><br></td><td onclick = 'postdata(28);'>28<br><br><br></td><td onclick = 'postdata(29);'>29<br><br><br></td><td onclick = 'postdata(30);'>30<br><br><br></td><td onclick = 'postdata(31);'>31<br><br><br></td><td></td></tr>\r\n"
                  "<tr><td></td><td></td><td></td><td></td><td></td><td></td><td></td></tr>\r\n"
                  "\r\n"));

    // December ends before the next year's first event.
    ASSERT_TRUE(isOk(postT1(QStringLiteral("/eventselect.htm"), QStringLiteral("2024%2F12"))));
    QString december = page(QStringLiteral("eventselect.htm"));
    EXPECT_TRUE(december.startsWith(QLatin1String("2024|12|\r\n<tr><td onclick = 'postdata(1);'>1<br><br><br></td>")));
    EXPECT_TRUE(december.contains(QLatin1String(
        "<td onclick = 'postdata(31);'>31<br><br><br><img border=0 src=ev12.jpg width=24 height=24 alt=\"UPS self-test\" ></td>")));
    // A month starting on a Saturday uses all six rows; another year's May
    // has no highlighted day.
    postT1(QStringLiteral("/eventselect.htm"), QStringLiteral("2025%2F3"));
    EXPECT_TRUE(page(QStringLiteral("eventselect.htm"))
                    .contains(QLatin1String("<tr><td onclick = 'postdata(30);'>30<br><br><br></td><td onclick = 'postdata(31);'>31")));
    postT1(QStringLiteral("/eventselect.htm"), QStringLiteral("2023%2F5"));
    EXPECT_FALSE(page(QStringLiteral("eventselect.htm")).contains(QLatin1String("bgcolor")));
    // Month 0 of year 0: today's year and month, and no day.
    postT1(QStringLiteral("/eventselect.htm"), QStringLiteral("0%2F0"));
    EXPECT_TRUE(page(QStringLiteral("eventselect.htm")).startsWith(QLatin1String("2024|5|\r\n<tr><td></td>")));
    EXPECT_FALSE(page(QStringLiteral("eventselect.htm")).contains(QLatin1String("postdata")));
}

TEST_F(WebCalendarsTest, EventDayPage)
{
    sql(QString::fromLatin1(Events));
    bareTemplates();
    const QString closing = QStringLiteral("</table></body></html>\r\n\r\n");
    struct Case {
        const char *posted;
        const char *page;
    };
    const Case cases[] = {
        // Midnight and the day's last second are the day's; the next
        // midnight is not.
        {"2024%2F05%2F07+4095", "2024|5|7<table>\r\n\r\n<tr><td>2024/05/07 00:00:00</td><td>UPS connected</td></tr>\r\n"
                                "<tr><td>2024/05/07 23:59:59</td><td>Connection lost</td></tr>\r\n"},
        {"2024%2F5%2F7+8", "2024|5|7<table>\r\n\r\n<tr><td>2024/05/07 23:59:59</td><td>Connection lost</td></tr>\r\n"},
        {"2024%2F05%2F07+0", "2024|5|7<table>\r\n\r\n<td>No data</td>\r\n"},
        {"2024%2F04%2F30+4095", "2024|4|30<table>\r\n\r\n<tr><td>2024/04/30 23:59:59</td><td>Battery low</td></tr>\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.posted);
        ASSERT_TRUE(isOk(postT1(QStringLiteral("/eventdata.htm"), QLatin1String(c.posted))));
        EXPECT_EQ(page(QStringLiteral("eventdata.htm")), QLatin1String(c.page) + closing);
    }
}

TEST_F(WebCalendarsTest, ScheduleMonthAndDayPages)
{
    sql(QStringLiteral("INSERT INTO schedule VALUES (1, '2024-05-01 00:00:00', '08:00', 'T', 'W5', ''),"
                       " (2, '2024-05-03 00:00:00', '07:00', 'B0100', 'Null', '107:00'),"
                       " (3, '2024-01-31 00:00:00', '06:00', 'M', 'M31', ''),"
                       " (4, '2024-05-17 00:00:00', '08:00', 'D1', 'Null', ''),"
                       " (5, '2024-05-07 00:00:00', '09:00', 'L', 'Null', '')"));
    bareTemplates();
    const Reply month = get(QStringLiteral("/schedule.htm"), cookie);
    ASSERT_TRUE(isOk(month));
    EXPECT_TRUE(month.bytes.contains("location.replace(\"/scheduleshow.htm\")"));
    // Fridays from the 1st (the 17th excepted), the restart on the 3rd, the
    // monthly row on the 31st, today's test to battery low.
    EXPECT_EQ(page(QStringLiteral("scheduleshow.htm")),
              QStringLiteral(
                  "2024|5|\r\n"
                  "<tr><td></td><td></td><td></td><td onclick = 'postdata(1);'>1<br><br><br></td><td onclick = 'postdata(2);'>2<br><br><br></td><td onclick = 'postdata(3);'>3<br><img border=0 src=QTest.jpg width=32 height=32 alt=\"UPS self-test\" ><br><br><img border=0 src=SysDownUPSR.jpg width=32 height=32 alt=\"Computer and UPS shutdown, restart\" ></td><td onclick = 'postdata(4);'>4<br><br><br></td></tr>\r\n"
                  "<tr><td onclick = 'postdata(5);'>5<br><br><br></td><td onclick = 'postdata(6);'>6<br><br><br></td><td bgcolor=#99CCFF onclick = 'postdata(7);'>7<br><img border=0 src=TestLOW.jpg width=32 height=32 alt=\"Test to battery low\" ><br><br></td><td onclick = 'postdata(8);'>8<br><br><br></td><td onclick = 'postdata(9);'>9<br><br><br></td><td onclick = 'postdata(10);'>10<br><img border=0 src=QTest.jpg width=32 height=32 alt=\"UPS self-test\" ><br><br></td><td onclick = 'postdata(11);'>11<br><br><br></td></tr>\r\n"
                  "<tr><td onclick = 'postdata(12);'>12<br><br><br></td><td onclick = 'postdata(13);'>13<br><br><br></td><td onclick = 'postdata(14);'>14<br><br><br></td><td onclick = 'postdata(15);'>15<br><br><br></td><td onclick = 'postdata(16);'>16<br><br><br></td><td onclick = 'postdata(17);'>17<br><br><br></td><td onclick = 'postdata(18);'>18<br><br><br></td></tr>\r\n"
                  "<tr><td onclick = 'postdata(19);'>19<br><br><br></td><td onclick = 'postdata(20);'>20<br><br><br></td><td onclick = 'postdata(21);'>21<br><br><br></td><td onclick = 'postdata(22);'>22<br><br><br></td><td onclick = 'postdata(23);'>23<br><br><br></td><td onclick = 'postdata(24);'>24<br><img border=0 src=QTest.jpg width=32 height=32 alt=\"UPS self-test\" ><br><br></td><td onclick = 'postdata(25);'>25<br><br><br></td></tr>\r\n"
                  "<tr><td onclick = 'postdata(26);'>26<br><br><br></td><td onclick = 'postdata(27);'>27<br><br><br></td><td onclick = 'postdata(28);'>28<br><br><br></td><td onclick = 'postdata(29);'>29<br><br><br></td><td onclick = 'postdata(30);'>30<br><br><br></td><td onclick = 'postdata(31);'>31<br><img border=0 src=QTest.jpg width=32 height=32 alt=\"UPS self-test\" ><br><br><img border=0 src=SysDown.jpg width=32 height=32 alt=\"Computer shutdown\" ></td><td></td></tr>\r\n"
                  "<tr><td></td><td></td><td></td><td></td><td></td><td></td><td></td></tr>\r\n"
                  "\r\n"));

    // A repeating row has four delete buttons, a once-only row one.
    ASSERT_TRUE(isOk(postT1(QStringLiteral("/scheduleevent.htm"), QStringLiteral("2024%2F5%2F3"))));
    EXPECT_EQ(page(QStringLiteral("scheduleevent.htm")),
              QStringLiteral(
                  "2024|5|3|"
                  "<tr><td>1</td><td>08:00</td><td>UPS self-test</td><td>Every Friday</td><td></td><td>"
                  "<input type='button' value='All' onclick = 'delEvent(\"DA1\");' >"
                  "<input type='button' value='Once' onclick = 'delEvent(\"DN1\");' >"
                  "<input type='button' value='Weekly' onclick = 'delEvent(\"DW1\");' >"
                  "<input type='button' value='Monthly' onclick = 'delEvent(\"DM1\");' ></td></tr>"
                  "<tr><td>2</td><td>07:00</td><td>Computer and UPS shutdown, restart</td><td>Once</td><td>Next day 07:00</td>"
                  "<td><input type='button' value='Once' onclick = 'delEvent(\"DA2\");' ></td></tr>"
                  "\r\n\r\n"));
    // The excepted Friday lists the exception row alone.
    postT1(QStringLiteral("/scheduleevent.htm"), QStringLiteral("2024%2F5%2F17"));
    EXPECT_EQ(page(QStringLiteral("scheduleevent.htm")),
              QStringLiteral("2024|5|17|<tr><td>4</td><td>08:00</td><td>Skip #1</td><td>Once</td><td></td>"
                             "<td><input type='button' value='Once' onclick = 'delEvent(\"DA4\");' ></td></tr>\r\n\r\n"));
    // The day page of a GET is today's, its month loaded first (an event
    // month page in between shares nothing with it).
    get(QStringLiteral("/eventselect.htm"), cookie);
    ASSERT_TRUE(isOk(get(QStringLiteral("/scheduleevent.htm"), cookie)));
    EXPECT_TRUE(page(QStringLiteral("scheduleevent.htm")).startsWith(QLatin1String("2024|5|7|<tr><td>5</td><td>09:00</td>")));
}

TEST_F(WebCalendarsTest, AddsAndDeletesOfTheDayPage)
{
    // The table as a browser found it: the largest number it ever held is 8.
    const QString base = QStringLiteral("DELETE FROM schedule; DROP TABLE IF EXISTS schedulenumber; INSERT INTO schedule VALUES"
                                        " (7, '2024-05-01 00:00:00', '08:00', 'T', 'Day', ''),"
                                        " (8, '2024-05-02 00:00:00', '08:00', 'D7', 'Null', '')");
    const QStringList baseRows{"7|2024-05-01 00:00:00|08:00|T|Day|", "8|2024-05-02 00:00:00|08:00|D7|Null|"};
    struct Case {
        const char *fields;
        int delay;          // UPSShuntDownDelay
        bool hashed;
        const char *answer;
        QStringList rows;   // the table afterwards; empty: as it was, with an error line
    };
    const QStringList added = baseRows;
    const auto plus = [&](const char *row) { return added + QStringList{QString::fromLatin1(row)}; };
    const Case cases[] = {
        // 22:30 with a restart the next day at 06:15: 465 minutes, less the delay.
        {"2024+5+7+22+30+R+N+1+6+15", 0, true, "added", plus("9|2024-05-07 00:00:00|22:30|R0465|Null|106:15")},
        {"2024+5+7+22+30+R+N+1+6+15", 1, true, "added", plus("9|2024-05-07 00:00:00|22:30|R0464|Null|106:15")},
        {"2024+5+7+23+59+B+D+6+23+59", 1, true, "added", plus("9|2024-05-07 00:00:00|23:59|B8639|Day|623:59")},
        {"2024+5+7+8+5+T+W+0+0+0", 1, false, "added", plus("9|2024-05-07 00:00:00|08:05|T|W2|")},
        {"2024+5+31+8+5+L+M+0+0+0", 1, false, "added", plus("9|2024-05-31 00:00:00|08:05|L|M31|")},
        {"2024+5+7+13+27+S+N+0+0+0", 1, true, "added", plus("9|2024-05-07 00:00:00|13:27|S|Null|")},
        {"2024+5+7+0+0+DN7+N+0+0+0", 1, false, "excepted", plus("9|2024-05-07 00:00:00|00:00|D7|Null|")},
        {"2024+5+7+0+0+DW7+N+0+0+0", 1, false, "excepted", plus("9|2024-05-07 00:00:00|00:00|D7|W2|")},
        {"2024+5+7+0+0+DM7+N+0+0+0", 1, false, "excepted", plus("9|2024-05-07 00:00:00|00:00|D7|M7|")},
        {"2024+5+7+0+0+DA7+N+0+0+0", 1, false, "deleted", {QStringLiteral("DELETED")}},
        // Refused: the table stays, an error line says why.
        {"2024+5+7+0+0+DA99+N+0+0+0", 1, false, "row-gone", {}},
        {"2024+5+7+0+0+DN99+N+0+0+0", 1, false, "row-gone", {}},
        {"2024+5+7+22+30+R+N+7+6+15", 1, true, "bad-restart", {}},
        {"2024+5+7+22+30+R+N+0+22+31", 1, true, "bad-restart", {}},   // restart 0 minutes after the UPS is off
        {"2024+5+7+25+0+T+N+0+0+0", 1, false, "bad-value", {}},
        {"2024+5+7+8+60+T+N+0+0+0", 1, false, "bad-value", {}},
        {"2024+5+7+0+0+DN7%3Cb%3E+N+0+0+0", 1, false, "bad-value", {}},
        {"2024+5+7+0+0+DN7<b>+N+0+0+0", 1, false, "bad-value", {}},
        {"2024+5+7+0+0+DA4294967303+N+0+0+0", 1, false, "bad-value", {}},
        {"2024+5+7+13+27+S+N+0+0+0", 1, false, "wrong-password", {}},    // a shutdown without the control password
        {"2024+5+7+13+27+M+N+0+0+0", 1, false, "wrong-password", {}},
        {"2024+5+7+13+27+X+N+0+0+0", 1, false, "bad-value", {}},
        {"2024+5+7+13+27+T+Q+0+0+0", 1, false, "bad-value", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fields);
        sql(base);
        korva::ErrorList::instance().clear();
        DataCenter::settings().UPSShuntDownDelay = qint16(c.delay);
        get(QStringLiteral("/scheduleevent.htm"), cookie);   // a day page: a control key
        const Reply reply = postT2(QLatin1String(c.fields), c.hashed);
        ASSERT_TRUE(isOk(reply));
        EXPECT_TRUE(reply.bytes.contains("id=\"actions\"")) << "the day page answers";
        EXPECT_TRUE(reply.bytes.contains(QByteArray("data-answer=\"") + c.answer + '"')) << reply.bytes.toStdString();
        if (c.rows == QStringList{QStringLiteral("DELETED")}) {
            EXPECT_EQ(scheduleRows(), QStringList());
        } else if (c.rows.isEmpty()) {
            EXPECT_EQ(scheduleRows(), baseRows);
            const QStringList lines = korva::ErrorList::instance().lines();
            EXPECT_TRUE(!lines.isEmpty() && lines.first().contains(QLatin1String("web schedule:"))) << lines.join(u'\n').toStdString();
        } else {
            EXPECT_EQ(scheduleRows(), c.rows);
            EXPECT_TRUE(korva::ErrorList::instance().lines().isEmpty()) << korva::ErrorList::instance().lines().join(u'\n').toStdString();
        }
    }

    // A month outside the calendar is no post, nor a text that ends before
    // the tenth field's "&": neither changes the table.
    sql(base);
    EXPECT_TRUE(isBadRequest(postT2(QStringLiteral("2024+13+7+8+0+T+N+0+0+0"))));
    EXPECT_TRUE(isBadRequest(postField(QStringLiteral("/scheduleevent.htm"), QStringLiteral("T2"), QStringLiteral("2024+5+7+8+0+T+N+0+0+0"))));
    EXPECT_EQ(scheduleRows(), baseRows);
}

TEST_F(WebCalendarsTest, ADeleteFromAStalePageNeverHitsAnotherRow)
{
    sql(QStringLiteral("INSERT INTO schedule VALUES (5, '2024-05-01 00:00:00', '08:00', 'T', 'Day', ''),"
                       " (6, '2024-05-07 00:00:00', '09:00', 'L', 'Null', '')"));
    // Two pages of the 7th: the second deletes row 6 and adds a weekly row,
    // which may not take the number 6; the first's buttons name row 6.
    ASSERT_TRUE(isOk(postT2(QStringLiteral("2024+5+7+0+0+DA6+N+0+0+0"))));
    ASSERT_TRUE(isOk(postT2(QStringLiteral("2024+5+7+10+0+T+W+0+0+0"))));
    const QStringList rows{"5|2024-05-01 00:00:00|08:00|T|Day|", "7|2024-05-07 00:00:00|10:00|T|W2|"};
    ASSERT_EQ(scheduleRows(), rows);
    for (const char *button : {"DA6", "DN6", "DW6", "DM6"}) {
        const Reply stale = postT2(QStringLiteral("2024+5+7+0+0+%1+N+0+0+0").arg(QLatin1String(button)));
        EXPECT_TRUE(stale.bytes.contains("data-answer=\"row-gone\"")) << button;
        EXPECT_EQ(scheduleRows(), rows) << button;
    }
    // The page that answers lists what is there now.
    EXPECT_TRUE(page(QStringLiteral("scheduleevent.htm")).contains(QLatin1String("delEvent(\"DA7\")")));
}

// The last month a date can have is a month like the others: what is
// added there is shown, and can be deleted.
TEST_F(WebCalendarsTest, DecemberOfTheLastYearIsShownAndManaged)
{
    for (int n = 1; n <= 2; ++n) {
        const Reply added = postT2(QStringLiteral("9999+12+31+8+0+T+N+0+0+0"));
        ASSERT_TRUE(isOk(added)) << "add " << n;
        EXPECT_TRUE(added.bytes.contains("data-answer=\"added\"")) << "add " << n;
        EXPECT_TRUE(added.bytes.contains("<span id=\"year\">9999</span> / <span id=\"month\">12</span> / <span id=\"day\">31</span>"));
        EXPECT_TRUE(added.bytes.contains("delEvent(\"DA" + QByteArray::number(n) + "\")")) << "add " << n;
    }
    EXPECT_EQ(scheduleRows(), (QStringList{"1|9999-12-31 00:00:00|08:00|T|Null|", "2|9999-12-31 00:00:00|08:00|T|Null|"}));
    ASSERT_TRUE(isOk(postT1(QStringLiteral("/scheduleshow.htm"), QStringLiteral("9999%2F12"))));
    EXPECT_TRUE(page(QStringLiteral("scheduleshow.htm"))
                    .contains(QLatin1String("<td onclick = 'postdata(31);'>31<br><img border=0 src=QTest.jpg")));
    ASSERT_TRUE(isOk(postT1(QStringLiteral("/eventselect.htm"), QStringLiteral("9999%2F12"))));

    const Reply deleted = postT2(QStringLiteral("9999+12+31+0+0+DA1+N+0+0+0"));
    ASSERT_TRUE(isOk(deleted));
    EXPECT_TRUE(deleted.bytes.contains("data-answer=\"deleted\""));
    EXPECT_EQ(scheduleRows(), QStringList{"2|9999-12-31 00:00:00|08:00|T|Null|"});
    EXPECT_TRUE(korva::ErrorList::instance().lines().isEmpty()) << korva::ErrorList::instance().lines().join(u'\n').toStdString();
}

TEST_F(WebCalendarsTest, AnAddFromTheBrowserRunsToday)
{
    sql(QStringLiteral("INSERT INTO schedule VALUES (7, '2024-05-01 00:00:00', '08:00', 'T', 'Day', '')"));
    ASSERT_TRUE(isOk(postT2(QStringLiteral("2024+5+7+13+27+L+N+0+0+0"))));
    ASSERT_EQ(schedule::RunTodayEvent.count, 2);
    EXPECT_EQ(schedule::RunTodayEvent.entry[1].time, QStringLiteral("13:27"));
    EXPECT_EQ(schedule::RunTodayEvent.entry[1].event, QStringLiteral("L"));

    // "This date only" hides row 7 today: from the day page, the month's
    // picture and today's run list.
    postT2(QStringLiteral("2024+5+7+0+0+DN7+N+0+0+0"));
    const QString day = page(QStringLiteral("scheduleevent.htm"));
    EXPECT_FALSE(day.contains(QLatin1String("<tr><td>7</td>")));
    EXPECT_TRUE(day.contains(QLatin1String("<tr><td>9</td><td>00:00</td><td>Skip #7</td>")));
    get(QStringLiteral("/schedule.htm"), cookie);
    EXPECT_TRUE(page(QStringLiteral("scheduleshow.htm"))
                    .contains(QLatin1String("<td bgcolor=#99CCFF onclick = 'postdata(7);'>7<br><img border=0 src=TestLOW.jpg")));
    EXPECT_EQ(schedule::RunTodayEvent.entry[0].munber, -1);
}

TEST_F(WebCalendarsTest, AHundredActionsADayFitTheHundredAndFirstIsReported)
{
    bareTemplates();
    QString rows;
    for (int n = 1; n <= 101; ++n)
        rows += (n > 1 ? QStringLiteral(",") : QStringLiteral(" "))
                + QStringLiteral("(%1, '2024-05-07 00:00:00', '09:00', 'T', 'Null', '')").arg(n);
    sql(QStringLiteral("INSERT INTO schedule VALUES") + rows);
    sql(QStringLiteral("DELETE FROM schedule WHERE munber = 101"));
    get(QStringLiteral("/schedule.htm"), cookie);
    EXPECT_TRUE(page(QStringLiteral("scheduleshow.htm")).contains(QLatin1String("QTest.jpg")));
    EXPECT_FALSE(korva::ErrorList::instance().lines().join(u'\n').contains(QLatin1String("web schedule shows")));

    sql(QStringLiteral("INSERT INTO schedule VALUES (101, '2024-05-07 00:00:00', '09:00', 'T', 'Null', '')"));
    ASSERT_TRUE(isOk(get(QStringLiteral("/schedule.htm"), cookie)));
    EXPECT_FALSE(page(QStringLiteral("scheduleshow.htm")).contains(QLatin1String("<img"))) << "a month without pictures";
    EXPECT_TRUE(korva::ErrorList::instance().lines().join(u'\n').contains(QLatin1String("the web schedule shows that month without pictures")));
    // The day lists the hundred entries that were loaded, and no empty one.
    postT1(QStringLiteral("/scheduleevent.htm"), QStringLiteral("2024%2F5%2F7"));
    const QString day = page(QStringLiteral("scheduleevent.htm"));
    EXPECT_EQ(day.count(QLatin1String("<tr>")), 100);
    EXPECT_FALSE(day.contains(QLatin1String("DA0")));
    EXPECT_EQ(schedule::RunTodayEvent.count, 100);
}

// Every schedule page builds today's list again. A day of more than 100
// actions, a shutdown among those cut, is said once, not on every page, and
// once more when its actions change.
TEST_F(WebCalendarsTest, TodaysCutIsSaidOnceNotOnEverySchedulePage)
{
    bareTemplates();
    QString rows;
    for (int n = 1; n <= 101; ++n)
        rows += QStringLiteral("(%1, '2024-05-07 00:00:00', '09:00', 'T', 'Null', ''),").arg(n);
    sql(QStringLiteral("INSERT INTO schedule VALUES") + rows
        + QStringLiteral("(102, '2024-05-07 00:00:00', '23:00', 'M', 'Null', '')"));
    const auto said = [](int actions) {
        return korva::ErrorList::instance()
            .lines()
            .filter(QStringLiteral("2024/5/7 holds %1 scheduled actions; only the first 100 will run").arg(actions))
            .size();
    };
    for (int n = 0; n < 4; ++n)
        ASSERT_TRUE(isOk(get(QStringLiteral("/schedule.htm"), cookie)));
    EXPECT_EQ(said(102), 1);

    sql(QStringLiteral("INSERT INTO schedule VALUES (103, '2024-05-07 00:00:00', '23:30', 'T', 'Null', '')"));
    for (int n = 0; n < 3; ++n)
        ASSERT_TRUE(isOk(get(QStringLiteral("/schedule.htm"), cookie)));
    EXPECT_EQ(said(103), 1);
    EXPECT_EQ(said(102), 1);
}

TEST_F(WebCalendarsTest, TableValuesAreShownNeverRead)
{
    // A row another program wrote: its texts reach the page as text.
    sql(QStringLiteral("INSERT INTO schedule VALUES (3, '2024-05-07 00:00:00', '<%GETKEY%><b>', 'T', 'Null', '')"));
    const Reply reply = postT1(QStringLiteral("/scheduleevent.htm"), QStringLiteral("2024%2F5%2F7"));
    ASSERT_TRUE(isOk(reply));
    EXPECT_TRUE(reply.bytes.contains("<td>&lt;%GETKEY%&gt;&lt;b&gt;</td>"));
    EXPECT_FALSE(reply.bytes.contains(WebSever::SessionKey.toUtf8()));
}

// Every page that takes a date refuses a post that names no day of the
// calendar, or that ends before a part its page needs (the month, the day,
// the hour, the mask, a field of the schedule day page): no page of
// another date answers it, and each page written before stays as it was.
TEST_F(WebCalendarsTest, PostedTextsThatAreNoWholeDateAreRefused)
{
    struct Case {
        const char *path;
        const char *body;
    };
    const Case cases[] = {
        {"/eventselect.htm", "T1=2024-05"},         {"/eventselect.htm", "T1=2024%2F13"},
        {"/eventselect.htm", "T1=1%2F5"},           {"/eventselect.htm", "T1=0%2F5"},
        {"/eventselect.htm", "T1=2024%2F"},         {"/eventselect.htm", "x=1"},
        {"/eventdata.htm", "T1=2024%2F05%2F32+1"},  {"/eventdata.htm", "T1=2024%2F05%2F07+all"},
        {"/eventdata.htm", "T1=2024%2F5%2F7)+1"},   {"/scheduleshow.htm", "T1=2024%2F13"},
        {"/scheduleshow.htm", "T1=10000%2F1"},      {"/scheduleevent.htm", "T1=2024%2F05%2F32"},
        {"/scheduleevent.htm", "T1=2024-05-07"},    {"/scheduleevent.htm", "T2=2024"},
        {"/scheduleevent.htm", "T2=2024+x+7+8+0+T+N+0+0+0&K="},
        // Schedule days the calendar does not have.
        {"/scheduleevent.htm", "T1=2026%2F02%2F31"}, {"/scheduleevent.htm", "T1=2026%2F00%2F10"},
        {"/scheduleevent.htm", "T1=2026%2F12%2F32"}, {"/scheduleevent.htm", "T1=2025%2F02%2F29"},
        {"/scheduleevent.htm", "T1=2026%2F04%2F31"}, {"/scheduleevent.htm", "T2=2026+2+31+8+0+T+N+0+0+0&K="},
        {"/scheduleevent.htm", "T2=2026+0+10+8+0+T+N+0+0+0&K="},
        // Every other page that takes a date: a day or month the calendar
        // does not have, or a date without its day.
        {"/scheduleevent.htm", "T1=2026%2F1"},       {"/scheduleevent.htm", "T1=2026%2F1&x=%2F5"},
        {"/eventdata.htm", "T1=2026%2F02%2F31+255"}, {"/eventdata.htm", "T1=2026%2F00%2F10+255"},
        {"/eventdata.htm", "T1=2024%2F02%2F30+4095"}, {"/eventdata.htm", "T1=0%2F0%2F7+4095"},
        {"/eventdata.htm", "T1=2024%2F05+4095"},     {"/eventdata.htm", "T1=2026%2F02%2F31"},
        {"/eventselect.htm", "T1=2026%2F00"},        {"/eventselect.htm", "T1=2026%2F0"},
        {"/scheduleshow.htm", "T1=2026%2F00"},       {"/scheduleshow.htm", "T1=0%2F3"},
        // Posts that end before a part their page needs.
        {"/eventselect.htm", "T1=2026%2F"},                   {"/eventselect.htm", "T1=2026"},
        {"/scheduleshow.htm", "T1=2026%2F"},                  {"/scheduleshow.htm", "T1=2026&x=%2F11"},
        {"/eventdata.htm", "T1=2026%2F11%2F03"},              {"/eventdata.htm", "T1=2026%2F11%2F03&x=+255"},
        {"/eventdata.htm", "T1=2026%2F11%2F03+"},             {"/eventdata.htm", "T1=2026%2F11+255"},
        {"/Mundata.htm", "T1=2026%2F11%2F03"},                {"/Mundata.htm", "T1=2026%2F11%2F03&x=+13"},
        {"/Mundata.htm", "T1=2026%2F11%2F03+"},               {"/Mundata.htm", "T1=2026%2F11+13"},
        {"/showpic.htm", "T1=2026%2F11%2F03"},                {"/showpic.htm", "T1=2026%2F11%2F03+13"},
        {"/showpic.htm", "T1=2026%2F11%2F03+13&x=+7"},        {"/showpic.htm", "T1=2026%2F11%2F03+13+"},
        {"/showpic1.htm", "T1=2026%2F11%2F03"},               {"/showpic1.htm", "T1=2026%2F11%2F03+13"},
        {"/scheduleevent.htm", "T1=2026%2F11"},               {"/scheduleevent.htm", "T1=2026%2F11&x=%2F03"},
        {"/scheduleevent.htm", "T2=2026+11+3+8+0+T+N+0+0+0"},  // no "&" after field 10
        {"/scheduleevent.htm", "T2=2026+11+3+8+0+T+N+0+0&K="},
        {"/scheduleevent.htm", "T2=2026+11+3&K="},
        {"/scheduleevent.htm", "T2=2026&K="},
    };
    // Make each page once, for another date: a refused post leaves it as it was.
    postT1(QStringLiteral("/eventdata.htm"), QStringLiteral("2026%2F12%2F15+255"));
    postT1(QStringLiteral("/eventselect.htm"), QStringLiteral("2024%2F5"));
    postT1(QStringLiteral("/scheduleshow.htm"), QStringLiteral("2024%2F5"));
    postT1(QStringLiteral("/scheduleevent.htm"), QStringLiteral("2024%2F5%2F7"));
    postT1(QStringLiteral("/Mundata.htm"), QStringLiteral("2026%2F12%2F15+13"));
    postT1(QStringLiteral("/showpic.htm"), QStringLiteral("2026%2F12%2F15+13+7"));
    const QStringList written{"eventdata.htm", "eventselect.htm", "scheduleshow.htm", "scheduleevent.htm", "Mundata.htm", "chart.bmp"};
    QList<QByteArray> before;
    for (const QString &name : written) {
        before << fileBytes(name);
        ASSERT_FALSE(before.last().isEmpty()) << name.toStdString();
    }
    const QStringList rows = scheduleRows();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.body);
        EXPECT_TRUE(isBadRequest(post(QLatin1String(c.path), c.body, cookie)));
    }
    for (qsizetype i = 0; i < written.size(); ++i)
        EXPECT_EQ(fileBytes(written[i]), before[i]) << written[i].toStdString();
    EXPECT_EQ(scheduleRows(), rows);
    // The days at the ends of months are shown.
    for (const char *day : {"T1=2024%2F02%2F29", "T1=2026%2F04%2F30", "T1=2026%2F12%2F31"}) {
        const Reply r = post(QStringLiteral("/scheduleevent.htm"), day, cookie);
        EXPECT_TRUE(isOk(r) && r.bytes.contains("id=\"actions\"")) << day;
    }
}
