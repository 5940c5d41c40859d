// The charts and the data page against real day tables: the status page's
// two charts of the last hour, the hour's table page and its chart, read
// back as pictures and pages from the web folder.

#include "WebFixture.h"

#include "core/DataCenterReadings.h"
#include "core/Settings.h"
#include "mainwindow/Language.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "platform/db/Database.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

using namespace webtest;

namespace {

const QColor Grid(30, 30, 80);
const QColor BatteryLine(255, 0, 64);
const QColor TemperatureLine(255, 12, 12);

// The readings of every row: 240 V in, 229.5 V out, 35 % load, 50 Hz, 100 %
// battery, 35.5 degrees Celsius.
const char *const Readings = "240, 229.5, 35, 50, 100, 35.5";

class WebChartsTest : public WebFixture
{
protected:
    void SetUp() override
    {
        WebFixture::SetUp();
        DataCenter::settings().Celsius = false;
        DataCenter::SetHasLoad(-1);
        DataCenter::SetHasTemperature(-1);
        cookie = logIn();
    }

    // Day table `table` with one row for each second n of the day (0-86399)
    // for which the SQL condition `where` holds.
    void fillDay(const QString &table, const QString &where, const QString &values = QString::fromLatin1(Readings))
    {
        korva::Database db = korva::Database::open(folder.dataDb());
        db.dropTable(table);
        ASSERT_TRUE(db.createDayTable(table));
        folder.exec(folder.dataDb(),
                    "WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < 86399) INSERT INTO [" + table
                        + "] SELECT printf('1899-12-30 %02d:%02d:%02d', n / 3600, n / 60 % 60, n % 60), " + values
                        + " FROM s WHERE " + where);
    }

    // 2024-05-07 whole but for 12:30:01-12:30:10 (10 s) and 12:40:01-12:40:11 (11 s).
    void fillFullDay() { fillDay(QStringLiteral("20240507"), QStringLiteral("NOT (n BETWEEN 45001 AND 45010 OR n BETWEEN 45601 AND 45611)")); }

    QByteArray statusPage() { return get(QStringLiteral("/index.htm"), cookie).bytes; }
    Reply postT1(const QString &path, const QString &text) { return post(path, "T1=" + text.toUtf8(), cookie); }
    QImage picture(const QString &name) const { return QImage(webFile(name)); }

    // The window the status page shows: "12:25:36 - 13:25:36".
    static QString shownWindow(const QByteArray &page)
    {
        static const QRegularExpression window(QStringLiteral("<span class=\"note\">([^<]*)</span></h2>\\s*<figure"));
        return window.match(QString::fromUtf8(page)).captured(1);
    }

    QString cookie;
};

bool hasColour(const QImage &image, const QColor &colour, int fromX = 0)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// The rows of column x in the colour.
QList<int> rowsOf(const QImage &image, int x, const QColor &colour)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(x, y) == colour)
            rows << y;
    return rows;
}

// Bits per pixel of a BMP file.
int bmpDepth(const QByteArray &bytes)
{
    return bytes.size() > 29 ? uchar(bytes[28]) | (uchar(bytes[29]) << 8) : 0;
}

} // namespace

TEST_F(WebChartsTest, StatusChartsOfTheLastHour)
{
    fillFullDay();
    korva::Clock::setNow(QDateTime(QDate(2024, 5, 7), QTime(13, 25, 36)));
    const QByteArray page = statusPage();
    ASSERT_TRUE(page.contains("id=\"readings\"")) << page.left(300).toStdString();
    EXPECT_EQ(shownWindow(page), QStringLiteral("12:25:36 - 13:25:36"));

    const QImage battery = picture(QStringLiteral("bettery.bmp"));
    ASSERT_EQ(battery.size(), QSize(216, 141));
    EXPECT_EQ(bmpDepth(fileBytes(QStringLiteral("bettery.bmp"))), 24);
    // Every ten minutes a grid line (the one of the hour's end lies outside
    // the plot), the frame's right line at 198.
    for (int x : {20, 50, 80, 110, 140, 170, 198})
        EXPECT_EQ(battery.pixelColor(x, 60), Grid) << x;
    EXPECT_NE(battery.pixelColor(200, 60), Grid);
    // 100 % throughout: the axis top 120, lines every 12 (0 falls below the
    // plot), the frame's top and bottom lines at 5 and 123.
    EXPECT_EQ(rowsOf(battery, 40, Grid), (QList<int>{5, 17, 29, 41, 53, 65, 77, 89, 101, 113, 123}));
    EXPECT_TRUE(hasColour(battery, BatteryLine));

    // 35.5 degrees Celsius shown in Fahrenheit (95.9): top 116, step 11, no
    // line at 116.
    const QImage temperature = picture(QStringLiteral("temperature.bmp"));
    ASSERT_EQ(temperature.size(), QSize(216, 141));
    EXPECT_EQ(rowsOf(temperature, 40, Grid), (QList<int>{5, 11, 23, 34, 45, 57, 68, 79, 91, 102, 114, 123}));
    EXPECT_TRUE(hasColour(temperature, TemperatureLine));
}

TEST_F(WebChartsTest, WindowsOfTheDaysFirstHoursAndAfterMidnightWithoutATable)
{
    fillFullDay();
    struct Case {
        QDateTime now;
        const char *window;
        bool line;
    };
    const Case cases[] = {
        {QDateTime(QDate(2024, 5, 7), QTime(0, 30, 0)), "00:00:01 - 00:30:00", true},
        {QDateTime(QDate(2024, 5, 7), QTime(1, 10, 0)), "0:10:00 - 01:10:00", true},
        // No day table of 8 May yet: a chart without a line, and the page.
        {QDateTime(QDate(2024, 5, 8), QTime(0, 30, 0)), "00:00:01 - 00:30:00", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window);
        korva::Clock::setNow(c.now);
        const QByteArray page = statusPage();
        ASSERT_TRUE(page.contains("id=\"readings\""));
        EXPECT_EQ(shownWindow(page), QLatin1String(c.window));
        const QImage battery = picture(QStringLiteral("bettery.bmp"));
        EXPECT_EQ(hasColour(battery, BatteryLine), c.line);
    }
    // At 00:30 the rows fill the first half hour only: x up to 20 + 90.
    korva::Clock::setNow(QDateTime(QDate(2024, 5, 7), QTime(0, 30, 0)));
    statusPage();
    EXPECT_FALSE(hasColour(picture(QStringLiteral("bettery.bmp")), BatteryLine, 115));
}

TEST_F(WebChartsTest, TenMissingSecondsAreBridgedElevenBreakTheLine)
{
    // Two rows only, at seconds 100 and 100 + gap of the window.
    struct Case {
        int gap;
        bool joined;
    };
    QTime now(13, 25, 36);
    for (const Case c : {Case{11, true}, Case{12, false}}) {
        SCOPED_TRACE(c.gap);
        const QTime start = now.addSecs(-3600);
        const int first = start.msecsSinceStartOfDay() / 1000 + 100;
        fillDay(QStringLiteral("20240507"), QStringLiteral("n IN (%1, %2)").arg(first).arg(first + c.gap));
        korva::Clock::setNow(QDateTime(QDate(2024, 5, 7), now));
        statusPage();
        EXPECT_EQ(hasColour(picture(QStringLiteral("bettery.bmp")), BatteryLine), c.joined);
        now = now.addSecs(1);
    }
}

TEST_F(WebChartsTest, WithoutTemperatureTheTemperaturePictureSaysNoDataInThePagesLanguage)
{
    fillFullDay();
    DataCenter::SetHasTemperature(0);
    korva::Clock::setNow(QDateTime(QDate(2024, 5, 7), QTime(13, 25, 36)));
    statusPage();
    const QImage english = picture(QStringLiteral("temperature.bmp"));
    ASSERT_EQ(english.size(), QSize(117, 37));
    // Black words on white, clear of the edges.
    int dark = 0;
    for (int y = 0; y < english.height(); ++y)
        for (int x = 0; x < english.width(); ++x) {
            const int grey = qGray(english.pixel(x, y));
            dark += grey < 60 ? 1 : 0;
            if (x < 2 || y < 2 || x >= english.width() - 2 || y >= english.height() - 2) {
                EXPECT_GT(grey, 250) << x << "," << y;
            }
        }
    EXPECT_GT(dark, 100);
    // The words are the language's: a day without data on the data chart
    // shows the same picture, another language's words another.
    postT1(QStringLiteral("/showpic.htm"), QStringLiteral("2024%2F05%2F08+13+7"));
    EXPECT_EQ(picture(QStringLiteral("chart.bmp")), english);
    language::LangText[280] = QStringLiteral("沒有資料");
    korva::Clock::advance(1000);
    statusPage();
    EXPECT_NE(picture(QStringLiteral("temperature.bmp")), english);
}

TEST_F(WebChartsTest, ASeriesThatCannotBeDrawnIsReportedAndThePictureSaved)
{
    fillDay(QStringLiteral("20240507"), QStringLiteral("n = 46000"), QStringLiteral("240, 229.5, 35, 50, -1e9, 35.5"));
    korva::Clock::setNow(QDateTime(QDate(2024, 5, 7), QTime(13, 25, 36)));
    QFile::remove(webFile(QStringLiteral("bettery.bmp")));
    EXPECT_TRUE(statusPage().contains("id=\"readings\""));
    EXPECT_EQ(picture(QStringLiteral("bettery.bmp")).size(), QSize(216, 141));
    const QStringList lines = korva::ErrorList::instance().lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("網路曲線圖畫圖時6錯誤"))) << lines.first().toStdString();
}

TEST_F(WebChartsTest, DataHourPage)
{
    fillFullDay();
    const QString crlf = QStringLiteral("\r\n");
    const QString row13 = QStringLiteral("<tr><td>13:00:00</td><td>240</td><td>229.5</td><td>35</td><td>50</td><td>100</td>"
                                         "<td>35.5</td></tr>\r\n");
    struct Case {
        const char *posted;
        int rows;          // -1: no data
        const char *first;
        const char *last;
    };
    const Case cases[] = {
        {"2024%2F05%2F07+13", 3600, "13:00:00", "13:59:59"},
        {"2024%2F5%2F7+13&x=1", 3600, "13:00:00", "13:59:59"},
        {"2024%2F05%2F07+12", 3600 - 21, "12:00:00", "12:59:59"},
        {"2024%2F05%2F07+23", 3600, "23:00:00", "23:59:59"},
        {"2024%2F05%2F07+0", 3600, "00:00:00", "00:59:59"},
        {"2024%2F05%2F08+13", -1, "", ""},   // a day without its table
        {"2024%2F05%2F07+24", -1, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.posted);
        const Reply reply = postT1(QStringLiteral("/Mundata.htm"), QLatin1String(c.posted));
        ASSERT_TRUE(isOk(reply));
        const QString page = QString::fromUtf8(fileBytes(QStringLiteral("Mundata.htm")));
        if (c.rows == -1) {
            EXPECT_TRUE(page.contains(QStringLiteral("</tr>\n<td>No data</td>\r\n\n</table>"))) << page.toStdString();
            EXPECT_FALSE(page.contains(QLatin1String("<tr><td>")));
        } else {
            EXPECT_EQ(page.count(QLatin1String("<tr><td>")), c.rows);
            EXPECT_TRUE(page.contains(QStringLiteral("<tr><td>%1</td>").arg(QLatin1String(c.first))));
            EXPECT_TRUE(page.contains(QStringLiteral("<tr><td>%1</td>").arg(QLatin1String(c.last))));
            EXPECT_TRUE(page.endsWith(QStringLiteral("</html>\n") + crlf));
        }
        // The answer is the page, its load and temperature titles shown.
        EXPECT_TRUE(reply.bytes.contains("<th>Load</th>"));
        EXPECT_FALSE(reply.bytes.contains("<%"));
    }
    postT1(QStringLiteral("/Mundata.htm"), QStringLiteral("2024%2F05%2F07+13"));
    EXPECT_TRUE(QString::fromUtf8(fileBytes(QStringLiteral("Mundata.htm"))).contains(row13));

    // A UPS without load and temperature: five cells, the temperature as
    // stored in degrees Celsius whatever the setting, the titles commented out.
    DataCenter::SetHasLoad(0);
    DataCenter::SetHasTemperature(0);
    const Reply plain = postT1(QStringLiteral("/Mundata.htm"), QStringLiteral("2024%2F05%2F07+13"));
    EXPECT_TRUE(plain.bytes.contains("<tr><td>13:00:00</td><td>240</td><td>229.5</td><td>50</td><td>100</td></tr>\r\n"));
    EXPECT_TRUE(plain.bytes.contains("<!--<th>Load</th>-->"));
}

TEST_F(WebChartsTest, DataChartOfTheChosenCurves)
{
    fillFullDay();
    const QColor blue(0, 0, 255), green(0, 255, 0), red(255, 0, 0), cyan(0, 255, 255), magenta(255, 0, 255);
    struct Case {
        const char *posted;
        bool hasLoad;
        QList<QColor> drawn;
        QList<QColor> notDrawn;
        int gridLines;   // in column 40 of the plot (-1: curves cover some)
    };
    const Case cases[] = {
        // Axis top 260 (the input voltage), step 26.
        {"2024%2F05%2F07+13+7", true, {blue, green, red}, {cyan, magenta}, 11},
        {"2024%2F05%2F07+13+63", true, {blue, green, red, cyan, magenta}, {}, -1},
        // The load counts for the axis (35 + 20 = 55, step 5) though a UPS
        // without load draws it not.
        {"2024%2F05%2F07+13+4", false, {}, {red, blue}, 12},
        // Nothing chosen: grid on an axis of 0-20 and no curve.
        {"2024%2F05%2F07+13+0", true, {}, {blue, green, red, cyan, magenta}, 11},
        // Temperature in Fahrenheit: top 116, step 11, no line at 116.
        {"2024%2F05%2F07+13+32", true, {magenta}, {blue}, 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.posted);
        DataCenter::SetHasLoad(c.hasLoad ? -1 : 0);
        const Reply reply = postT1(QStringLiteral("/showpic.htm"), QLatin1String(c.posted));
        ASSERT_TRUE(isOk(reply));
        EXPECT_TRUE(reply.bytes.contains("<span id=\"start\">13:00:00</span> - <span id=\"end\">14:00:00</span>"));
        const QImage chart = picture(QStringLiteral("chart.bmp"));
        ASSERT_EQ(chart.size(), QSize(385, 270));
        for (const QColor &colour : c.drawn)
            EXPECT_TRUE(hasColour(chart, colour)) << colour.name().toStdString();
        for (const QColor &colour : c.notDrawn)
            EXPECT_FALSE(hasColour(chart, colour)) << colour.name().toStdString();
        if (c.gridLines >= 0) {
            EXPECT_EQ(rowsOf(chart, 40, Grid).size(), c.gridLines);
        }
    }
    // Every five minutes a grid line, at x = 20 + 359 t / 3600.
    postT1(QStringLiteral("/showpic.htm"), QStringLiteral("2024%2F05%2F07+13+0"));
    const QImage chart = picture(QStringLiteral("chart.bmp"));
    for (int x : {20, 50, 80, 110, 140, 170, 200, 229, 259, 289, 319, 349, 379})
        EXPECT_EQ(chart.pixelColor(x, 100), Grid) << x;
    EXPECT_EQ(chart.pixelColor(20, 254), Grid);
    EXPECT_NE(chart.pixelColor(20, 255), Grid) << "the plot's row 250 is left out";

    // Hour 23 ends at the day's end; the showpic1 page shows the same chart.
    EXPECT_TRUE(postT1(QStringLiteral("/showpic1.htm"), QStringLiteral("2024%2F05%2F07+23+1"))
                    .bytes.contains("<span id=\"start\">23:00:00</span> - <span id=\"end\">24:00:00</span>"));
    // A day without a table or an hour past 23: the no-data picture, and
    // the window shown before stays.
    for (const char *posted : {"2024%2F05%2F08+13+7", "2024%2F05%2F07+24+7"}) {
        const Reply reply = postT1(QStringLiteral("/showpic.htm"), QLatin1String(posted));
        EXPECT_TRUE(reply.bytes.contains("<span id=\"start\">23:00:00</span>")) << posted;
        EXPECT_EQ(picture(QStringLiteral("chart.bmp")).size(), QSize(117, 37)) << posted;
    }
    // Without the "+" before the mask the post is refused and nothing is drawn.
    const QByteArray before = fileBytes(QStringLiteral("chart.bmp"));
    EXPECT_TRUE(isBadRequest(postT1(QStringLiteral("/showpic.htm"), QStringLiteral("2024%2F05%2F07+13"))));
    EXPECT_EQ(fileBytes(QStringLiteral("chart.bmp")), before);
}

TEST_F(WebChartsTest, PostedTextsThatAreNoDateAreRefused)
{
    fillFullDay();
    const char *const refused[] = {
        "2024-05-07+13",              // no "%2F"
        "2024%2F13%2F07+13",          // month 13
        "2024%2F05%2F32+13",          // day 32
        "2024%2F02%2F30+13",          // days the calendar does not have
        "2026%2F02%2F31+13",
        "2026%2F00%2F10+13",
        "0%2F0%2F10+13",
        "2024%2F05+13",               // no day
        "99%2F05%2F07+13",            // year 99
        "2024%2F05%2F07+1x",          // an hour that is no number
        "2024%2F05%2F07'%20OR%201+13", // SQL in the day
        "2024%2F05%2F07+-1",
    };
    for (const char *posted : refused) {
        EXPECT_TRUE(isBadRequest(postT1(QStringLiteral("/Mundata.htm"), QLatin1String(posted)))) << posted;
        EXPECT_TRUE(isBadRequest(postT1(QStringLiteral("/showpic.htm"), QLatin1String(posted) + QStringLiteral("+7"))))
            << posted;
    }
    EXPECT_TRUE(isBadRequest(postT1(QStringLiteral("/showpic.htm"), QStringLiteral("2024%2F05%2F07+13+all"))));
    // The refusal names the connection and the path in the error list.
    EXPECT_TRUE(korva::ErrorList::instance().lines().first().contains(QLatin1String("/showpic.htm")));
}

TEST_F(WebChartsTest, TimeLabelsFitTheirSpacingUnderTheValueLabels)
{
    fillFullDay();
    korva::Clock::setNow(QDateTime(QDate(2024, 5, 7), QTime(23, 47, 36)));
    statusPage();
    const QImage battery = picture(QStringLiteral("bettery.bmp"));
    const QImage temperature = picture(QStringLiteral("temperature.bmp"));
    postT1(QStringLiteral("/showpic.htm"), QStringLiteral("2024%2F05%2F07+22+63"));
    const QImage chart = picture(QStringLiteral("chart.bmp"));
    struct Case {
        const char *name;
        const QImage &image;
        int labels;
        int plotBottom;   // the lowest row of the plot and its frame
    };
    const Case cases[] = {{"bettery.bmp", battery, 7, 123}, {"temperature.bmp", temperature, 7, 123}, {"chart.bmp", chart, 12, 254}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage &image = c.image;
        // Text is black on white, its edges grey; the lines are coloured.
        const auto ink = [&](int x, int y) {
            const QColor p = image.pixelColor(x, y);
            return p.red() == p.green() && p.green() == p.blue() && p.red() < 160;
        };
        // The time labels' rows, seen right of the first label, where no
        // value label stands; the value labels' lowest row, left of it.
        int top = image.height(), bottom = -1, valueBottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (ink(x, y) && x >= 37 && y > c.plotBottom) {
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
                if (ink(x, y) && x < 7)
                    valueBottom = y;
            }
        ASSERT_GT(bottom, top);
        EXPECT_LT(valueBottom, top) << "the value 0 stands above the time labels";
        EXPECT_LT(bottom, image.height() - 1) << "nothing cut at the bottom";
        // Label i inks only the first 28 of its 30 columns from x 7 + 30 i,
        // and the picture's last column stays blank.
        QList<int> inked(c.labels, 0);
        for (int x = 0; x < image.width(); ++x)
            for (int y = top; y <= bottom; ++y) {
                if (!ink(x, y))
                    continue;
                const int slot = (x - 7) / 30;
                EXPECT_TRUE(x >= 7 && slot < c.labels && (x - 7) % 30 < 28) << "ink at " << x << "," << y;
                EXPECT_LT(x, image.width() - 1);
                if (x >= 7 && slot < c.labels)
                    ++inked[slot];
            }
        EXPECT_FALSE(inked.contains(0)) << "every label is there";
    }
}
