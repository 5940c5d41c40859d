// Form8's data page: one hour of a day table as the table page Mundata.htm
// and as the chart chart.bmp. The hour runs from h:00:00 up to the next
// hour's start (hour 23 to the day's end), so that every logged second
// belongs to exactly one hour; the chart's second 0 is h:00:00.
#include "web/Form8.h"

#include "core/DataCenterReadings.h"
#include "core/ErrorLine.h"
#include "core/Settings.h"
#include "mainwindow/Language.h"
#include "platform/VbRuntime.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/forms/PictureBox.h"
#include "web/ChartDrawing.h"
#include "web/PostedText.h"
#include "web/WebFiles.h"

#include <QDate>
#include <cmath>

namespace {

const std::array<QColor, HourSeconds::Quantities> SeriesColours{
    QColor(0, 0, 255), QColor(0, 255, 0), QColor(255, 0, 0), QColor(0, 0, 0), QColor(0, 255, 255), QColor(255, 0, 255),
};

// The posted hour of a day table; no table for an hour outside 0-23.
struct PostedHour {
    int hour = 0;
    std::optional<QString> table;
};

PostedHour postedHour(const PostedText::Day &posted, QStringView hourText)
{
    PostedHour h;
    h.hour = PostedText::number(hourText, "the hour");
    if (h.hour <= 23)
        h.table = QDate(posted.year, posted.month, posted.day).toString(QStringLiteral("yyyyMMdd"));
    return h;
}

HourSeconds::Window hourWindow(const PostedHour &h)
{
    const QTime start(h.hour, 0);
    HourSeconds::Window window{*h.table, start, start, std::nullopt};
    if (h.hour < 23)
        window.to = QTime(h.hour + 1, 0);
    return window;
}

// "13:00:00": the hour without a leading zero.
QString hourText(int hour)
{
    return QString::number(hour) + QStringLiteral(":00:00");
}

// "hh:mm:ss" of a time of day in seconds.
void appendTime(QString &out, int seconds)
{
    const int parts[] = {seconds / 3600 % 24, seconds / 60 % 60, seconds % 60};
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            out += u':';
        out += QChar(u'0' + parts[i] / 10);
        out += QChar(u'0' + parts[i] % 10);
    }
}

// One table row per logged second: the time, then the readings in field
// order, the load and the temperature (in degrees Celsius, as stored) only
// for a UPS that reports them. Numbers as the runtime writes them; a
// column's last text is kept, since readings seldom change from one second
// to the next.
QString tableRows(const korva::Recordset &rows)
{
    std::array<bool, HourSeconds::Quantities> shown{};
    shown.fill(true);
    shown[HourSeconds::Load] = DataCenter::GetHasLoad();
    shown[HourSeconds::Temperature] = DataCenter::GetHasTemperature();
    std::array<double, HourSeconds::Quantities> lastValue{};
    std::array<QString, HourSeconds::Quantities> lastText;
    QString body;
    body.reserve(rows.recordCount() * 100);
    for (int row = 0; row < rows.recordCount(); ++row) {
        const double moment = rows.numberAt(row, 0);
        body += QLatin1String("<tr><td>");
        if (std::isfinite(moment))
            appendTime(body, int(std::fmod(moment, 86400)));
        body += QLatin1String("</td>");
        for (std::size_t k = 0; k < shown.size(); ++k) {
            if (!shown[k])
                continue;
            const double v = rows.numberAt(row, 1 + int(k));
            if (row == 0 || v != lastValue[k] || std::isnan(v) != std::isnan(lastValue[k])) {
                lastValue[k] = v;
                lastText[k] = std::isfinite(v) ? korva::vb::NumText(float(v)) : QString();
            }
            body += QLatin1String("<td>");
            body += lastText[k];
            body += QLatin1String("</td>");
        }
        body += QLatin1String("</tr>\r\n");
    }
    return body;
}

bool drawn(int k)
{
    if (k == HourSeconds::Load)
        return DataCenter::GetHasLoad();
    if (k == HourSeconds::Temperature)
        return DataCenter::GetHasTemperature();
    return true;
}

} // namespace

QString Form8::noDataCell()
{
    return QStringLiteral("<td>") + language::LangText[NoDataRow].toHtmlEscaped() + QStringLiteral("</td>");
}

void Form8::QueryDataHour(const QString &text)
{
    const PostedText::Day posted = PostedText::dayAnd(text, "the hour");
    const PostedHour h = postedHour(posted, QStringView(posted.rest).split(u'+').first());
    QString page = WebSever::ReadTextFile(WebSever::WebFilePath(QStringLiteral("srcMundata.htm")));
    QString body;
    const korva::Database db = HourSeconds::openDataDb();
    if (h.table && db.tableExists(*h.table))
        body = tableRows(*HourSeconds::rows(db, hourWindow(h)));
    if (body.isEmpty())
        body = noDataCell() + QStringLiteral("\r\n");
    page = WebSever::ReplaceTag(page, QStringLiteral("<%GETMUNDATA%>"), body);
    WebSever::WritePage(QStringLiteral("Mundata.htm"), page);
}

void Form8::QueryChartHour(const QString &text)
{
    const PostedText::Day posted = PostedText::dayAnd(text, "the hour and mask");
    const qsizetype plus = posted.rest.indexOf(u'+');
    if (plus < 0)
        throw PostedText::Refused("the posted hour is without the mask");
    const PostedHour h = postedHour(posted, QStringView(posted.rest).first(plus));
    int mask = PostedText::number(QStringView(posted.rest).mid(plus + 1), "the mask");
    for (bool &on : ChartSeriesOn) {
        on = mask % 2 == 1;
        mask /= 2;
    }
    const korva::Database db = HourSeconds::openDataDb();
    if (!h.table || !db.tableExists(*h.table)) {
        saveNoData(QStringLiteral("chart.bmp"));
        return;
    }
    HourSeconds::clear(SecondData);
    m_statusHour.clear();
    Outstrtime = hourText(h.hour);
    Outendtime = hourText(h.hour + 1);
    ChartStartHour = h.hour;
    ChartStartMinute = 0;
    ChartStartSecond = 0;
    const HourSeconds::Window window = hourWindow(h);
    const auto rows = HourSeconds::rows(db, window);
    ChartScale = 20;
    const int stored = HourSeconds::fill(*rows, window.start, DataCenter::settings().Celsius, SecondData,
                                         [this](int k, float v) {
                                             // Selected series count, drawn or not.
                                             if (ChartSeriesOn[std::size_t(k)])
                                                 HourSeconds::raiseScale(ChartScale, v);
                                         });
    if (stored == 0) {
        saveNoData(QStringLiteral("chart.bmp"));
        return;
    }
    DrawDataChart();
}

void Form8::DrawDataChart()
{
    const int top = ChartScale;
    // The grid on 359 x 249, the series on 360 x 250.
    ChartDrawing::startPlot(*Picture2, *Picture4, {300, 359, 250, 249, 360}, top);
    for (int k = 0; k < HourSeconds::Quantities; ++k) {
        if (!ChartSeriesOn[std::size_t(k)] || !drawn(k))
            continue;
        try {
            ChartDrawing::plotSeries(*Picture4, SecondData[std::size_t(k)], top, 360, 250, SeriesColours[std::size_t(k)]);
        } catch (const ChartDrawing::PlotError &e) {
            ErrorLine::add(QStringLiteral("資料檢視讀檔錯誤網路畫圖十發生LINE錯誤，編號"), e.number, ErrorLine::ErrorTail);
        }
    }
    // The plot's row 250 is left out.
    Picture2->PaintPicture(Picture4->Image(), 20, 5, 360, 250, 0, 0, 360, 250);
    ChartDrawing::valueLabels(*Picture2, top, 250);
    ChartDrawing::timeLabels(*Picture2, ChartStartHour, ChartStartMinute, 12, 5, 250);
    ChartDrawing::saveBmp(Picture2->Image(), QStringLiteral("chart.bmp"));
}
