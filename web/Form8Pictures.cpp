// Form8.makepic: the status page's charts of the last hour, and the
// drawing surfaces every chart of the web server uses.
#include "web/Form8.h"

#include "core/DataCenterReadings.h"
#include "core/ErrorLine.h"
#include "core/Settings.h"
#include "mainwindow/Language.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Application.h"
#include "platform/forms/PictureBox.h"
#include "web/ChartDrawing.h"
#include "web/WebFiles.h"
#include "web/WebPictureNames.h"

#include <QFile>

namespace {

const QColor BatteryColour(255, 0, 64);
const QColor TemperatureColour(255, 12, 12);

korva::PictureBox *surface(korva::Container *window, const QString &name, QSize size)
{
    auto *box = new korva::PictureBox(window, name);
    box->setScaleMode(korva::ScaleMode::Pixels);
    box->resize(size);
    box->setBackColor(Qt::white);
    box->setForeColor(Qt::black);
    box->setFont(ChartDrawing::labelFont());
    box->hide();
    return box;
}

} // namespace

void Form8::createChartSurfaces()
{
    Picture1 = surface(this, QStringLiteral("Picture1"), QSize(216, 141));
    Picture3 = surface(this, QStringLiteral("Picture3"), QSize(176, 116));
    Picture2 = surface(this, QStringLiteral("Picture2"), QSize(385, 270));
    Picture4 = surface(this, QStringLiteral("Picture4"), QSize(360, 251));
    Picture5 = surface(this, QStringLiteral("Picture5"), WebPictureNames::NoDataShown);
    HourSeconds::clear(SecondData);
}

// "No data" in the language of the pages, centred in black on white.
void Form8::saveNoData(const QString &file)
{
    QFont font = korva::programFont();
    font.setPixelSize(19);
    font.setBold(true);
    Picture5->setFont(font);
    Picture5->Cls();
    const QString text = language::LangText[NoDataRow];
    const QSize area = WebPictureNames::NoDataShown;
    Picture5->setCurrentX(float((area.width() - Picture5->TextWidth(text)) / 2));
    Picture5->setCurrentY(float((area.height() - Picture5->TextHeight(text)) / 2));
    Picture5->Print(text);
    ChartDrawing::saveBmp(Picture5->Image(), file);
}

void Form8::makepic(int n)
{
    if (n != 1 && n != 2)
        return;
    const QDateTime now = korva::Clock::now();
    loadStatusHour(now);
    const QString file = n == 1 ? QStringLiteral("bettery.bmp") : QStringLiteral("temperature.bmp");
    const bool noData = n == 2 && !DataCenter::GetHasTemperature();
    // A picture of this very window is there already: the status pages of
    // one second share it.
    QString &drawn = m_statusDrawn[std::size_t(n - 1)];
    const QString picture = m_statusHour + WebSever::WebFilePath(file) + (noData ? u'-' : u'+');
    if (picture == drawn && QFile::exists(WebSever::WebFilePath(file)))
        return;
    drawn.clear();
    if (noData)
        saveNoData(file);
    else if (n == 1)
        DrawHourChart(1, HourSeconds::BatteryCapacity, file);
    else
        DrawHourChart(2, HourSeconds::Temperature, file);
    drawn = picture;
}

// The last hour up to `now` (both ends left out) into SecondData and the
// two axis tops, and the window into Outstrtime and Outendtime. The rows
// are read again only when the window, the day or the unit changed.
void Form8::loadStatusHour(const QDateTime &moment)
{
    const QTime now(moment.time().hour(), moment.time().minute(), moment.time().second());
    const QString nowText = now.toString(QStringLiteral("hh:mm:ss"));
    QTime start(0, 0, 1);
    QString startText = QStringLiteral("00:00:01");
    if (now.hour() > 0) {
        start = now.addSecs(-3600);
        startText = QString::number(now.hour() - 1) + nowText.mid(2);
    }
    Outstrtime = startText;
    Outendtime = nowText;
    ChartStartHour = start.hour();
    ChartStartMinute = start.minute();
    ChartStartSecond = start.second();

    const bool celsius = DataCenter::settings().Celsius;
    const QString table = moment.date().toString(QStringLiteral("yyyyMMdd"));
    const QString window = table + startText + nowText + (celsius ? u'C' : u'F');
    if (window == m_statusHour)
        return;
    m_statusHour.clear();
    BatteryScale = 20;
    TemperatureScale = 20;
    HourSeconds::clear(SecondData);
    // Past midnight today's table may not exist yet: an hour without rows.
    const korva::Database db = HourSeconds::openDataDb();
    if (db.tableExists(table)) {
        const auto rows = HourSeconds::rows(db, {table, start, start.addSecs(1), now});
        HourSeconds::fill(*rows, start, celsius, SecondData, [this](int k, float v) {
            if (k == HourSeconds::BatteryCapacity)
                HourSeconds::raiseScale(BatteryScale, v);
            else if (k == HourSeconds::Temperature)
                HourSeconds::raiseScale(TemperatureScale, v);
        });
    }
    m_statusHour = window;
}

void Form8::DrawHourChart(int kind, int series, const QString &file)
{
    const int top = kind == 1 ? BatteryScale : TemperatureScale;
    // Drawn in 180 x 120 on a plot of 176 x 116.
    ChartDrawing::startPlot(*Picture1, *Picture3, {600, 180, 120, 120, 180}, top);
    try {
        ChartDrawing::plotSeries(*Picture3, SecondData[std::size_t(series)], top, 180, 120,
                                 kind == 1 ? BatteryColour : TemperatureColour);
    } catch (const ChartDrawing::PlotError &e) {
        ErrorLine::add(QStringLiteral("網路曲線圖畫圖時"), e.number, ErrorLine::ErrorTail);
    }
    // Only the plot's 176 x 116 pixels exist to be copied.
    Picture1->PaintPicture(Picture3->Image(), 20, 5, 180, 120, 0, 0, 180, 120);
    Picture1->setDrawWidth(1);
    Picture1->Line(20, 123, 200, 123, ChartDrawing::GridColour);
    Picture1->Line(198, 5, 198, 125, ChartDrawing::GridColour);
    Picture1->Line(20, 5, 200, 5, ChartDrawing::GridColour);
    ChartDrawing::valueLabels(*Picture1, top, 120);
    ChartDrawing::timeLabels(*Picture1, ChartStartHour, ChartStartMinute, 7, 10, 120);
    ChartDrawing::saveBmp(Picture1->Image(), file);
}
