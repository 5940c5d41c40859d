/*
 * Maps each tag name to a function that computes its text from the data center, the settings, the
 * clock, the window Form8 or a per-page state, and substitutes these values into a page. The table
 * is built once, on first use. Each ApplyTemplateTags call makes a fresh PageState, so the gauge
 * scale set by GETMAXVOL holds only for tags later in the same page. A tag function may throw; the
 * replacement loop catches each failure, leaves that tag empty, logs it and keeps going.
 */
#include "web/TemplateTags.h"

#include "core/DataCenterCountdowns.h"
#include "core/DataCenterReadings.h"
#include "core/ErrorLine.h"
#include "core/Settings.h"
#include "mainwindow/Language.h"
#include "platform/Clock.h"
#include "platform/VbRuntime.h"
#include "platform/forms/FormRegistry.h"
#include "web/ControlKeys.h"
#include "web/Form8.h"
#include "web/WebLogin.h"
#include "web/WebSever.h"

#include <QHash>
#include <functional>
#include <stdexcept>

namespace WebSever {

namespace {

using namespace DataCenter;
using korva::vb::NumText;

// What one page's tags share: the gauge scale M set by GETMAXVOL, and the
// answer of the command the page answers.
struct PageState {
    // Zero until GETMAXVOL runs on this page; INVOLP and OUTVOLP divide by it, so on a page
    // without an earlier GETMAXVOL gauge throws.
    int M = 0;
    // Set from ApplyTemplateTags's argument; GETANSWER returns it unchanged.
    QString answer;
};

using TagValue = std::function<QString(PageState &)>;

// Any nonzero flag value gives "1"; only zero gives "0".
QString bit(qint16 flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

// (v x 100, rounded half to even) \ divisor.
QString gauge(double v, int divisor)
{
    // Thrown instead of dividing by zero; ApplyTemplateTags catches it and logs this text with the
    // tag name.
    if (divisor == 0)
        throw std::domain_error("a gauge before GETMAXVOL: division by zero");
    // Example: 230.4 V on scale 250 gives CLng(23040) = 23040, then 23040 / 250 = 92.
    return QString::number(korva::vb::CLng(v * 100) / divisor);
}

// Puts the name between double quotes; the picture tags return their file names this way.
QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString statusPicture()
{
    const bool standby = GetStandbyType();
    // A running test or a utility failure wins over bypass; in each case the standby flag then
    // picks the Off or the On picture.
    if (GetTestOn() || GetUtilityFail())
        return standby ? QStringLiteral("OffFail.gif") : QStringLiteral("OnFail.gif");
    if (GetBypassActive())
        return standby ? QStringLiteral("OffPass.gif") : QStringLiteral("OnPass.gif");
    return standby ? QStringLiteral("OffNormal.gif") : QStringLiteral("OnNormal.gif");
}

QString batteryPicture()
{
    // A UPS failure is checked first, so its picture shows even during a test or a utility
    // failure.
    if (GetUPSFail())
        return QStringLiteral("BatteryFail.gif");
    if (GetTestOn() || GetUtilityFail())
        return QStringLiteral("batteryOKTest.gif");
    return QStringLiteral("BatteryOK.gif");
}

// The main window's texts of the same four modes: on-line, bypass,
// line (standby) and line with AVR.
QString upsMode()
{
    if (!GetStandbyType())
        return language::LangText[GetBypassActive() ? 17 : 18];
    return language::LangText[GetBypassActive() ? 20 : 19];
}

// Tags that turn a part of a page into an HTML comment unless it applies.
QString commentStart(bool shown)
{
    // When shown, an empty string leaves the enclosed markup as it is; otherwise "<!--" here and
    // the "-->" from commentEnd hide it.
    return shown ? QString() : QStringLiteral("<!--");
}

QString commentEnd(bool shown)
{
    return shown ? QString() : QStringLiteral("-->");
}

// A value shown only while the UPS has the capability.
TagValue when(qint16 (*capability)(), std::function<QString()> value)
{
    // The capability is asked at every replacement, so the value appears or vanishes as the UPS
    // reports it, and value() is not called while the capability is absent.
    return [capability, value](PageState &) { return capability() ? value() : QString(); };
}

TagValue fixed(std::function<QString()> value)
{
    // Adapts a value that needs no page state to the table's signature.
    return [value](PageState &) { return value(); };
}

Form8 &window()
{
    return korva::form<Form8>();
}

const QHash<QString, TagValue> &tagTable()
{
    // Built once, by this lambda on the first call; C++ makes this function-local static
    // initialisation thread-safe, and every later call returns the same table.
    static const QHash<QString, TagValue> table = [] {
        QHash<QString, TagValue> t;
        t.insert(QStringLiteral("GETTIME"), fixed([] { return korva::Clock::now().toString(QStringLiteral("hh:mm:ss")); }));
        t.insert(QStringLiteral("GETUPSSTAGE"), fixed([] {
                     const int state = GetUPSState();
                     // A state outside StateText's range gives an empty string instead of an
                     // out-of-bounds index.
                     return state >= 0 && state < int(language::StateText.size()) ? language::StateText[state] : QString();
                 }));
        t.insert(QStringLiteral("GETINPUTVOLTAGE"), fixed([] { return NumText(GetInputVolt()); }));
        t.insert(QStringLiteral("GETOUTPUTVOLTAGE"), fixed([] { return NumText(GetOutputVolt()); }));
        t.insert(QStringLiteral("GETSTRTIME"), fixed([] { return window().Outstrtime; }));
        t.insert(QStringLiteral("GETENDTIME"), fixed([] { return window().Outendtime; }));
        t.insert(QStringLiteral("VARUPStype"), fixed([] { return bit(GetStandbyType()); }));
        t.insert(QStringLiteral("VARUtility"), fixed([] { return bit(GetUtilityFail()); }));
        t.insert(QStringLiteral("VARBypass"), fixed([] { return bit(GetBypassActive()); }));
        t.insert(QStringLiteral("VARIsConnect"), fixed([] { return bit(GetLinkOK()); }));
        t.insert(QStringLiteral("VARBatLow"), fixed([] { return bit(GetBatteryLow()); }));
        t.insert(QStringLiteral("VARUPSFailed"), fixed([] { return bit(GetUPSFail()); }));
        t.insert(QStringLiteral("VARTestProgress"), fixed([] { return bit(GetTestOn()); }));
        t.insert(QStringLiteral("VARShutdownActive"), fixed([] { return bit(GetShutdownActive()); }));
        t.insert(QStringLiteral("VARBeeper"), fixed([] { return bit(GetBeeperOn()); }));
        t.insert(QStringLiteral("GETTEMPLATER"), when(GetHasTemperature, [] {
                     // The unit letter follows the Celsius setting at each call; the number is
                     // shown as GetTemperature returns it.
                     return NumText(GetTemperature()) + (settings().Celsius ? QStringLiteral(" C") : QStringLiteral(" F"));
                 }));
        t.insert(QStringLiteral("GETBATVOLTAHE"), fixed([] { return QString::number(GetBatteryPercent(GetBatteryVolt())); }));
        t.insert(QStringLiteral("GETFrequency"), fixed([] { return GetFrequencyText(); }));
        t.insert(QStringLiteral("GETVarLoad"), when(GetHasLoad, [] { return NumText(GetLoadPercent()); }));
        t.insert(QStringLiteral("GETUPSMODE"), fixed(upsMode));
        t.insert(QStringLiteral("GETINPOWERON"), fixed([] {
                     if (GetUtilityFail())
                         return QStringLiteral("<font color='#FF0000'>") + language::LangText[12] + QStringLiteral("</font> ");
                     return language::LangText[11];
                 }));
        // Texts the UPS sends are shown, never read as markup.
        t.insert(QStringLiteral("GETCompanyName"), fixed([] { return GetUPSCompany().toHtmlEscaped(); }));
        t.insert(QStringLiteral("GETUPSModel"), fixed([] { return GetUPSModel().toHtmlEscaped(); }));
        t.insert(QStringLiteral("GETUPSVersion"), fixed([] { return GetUPSVersion().toHtmlEscaped(); }));
        t.insert(QStringLiteral("GETBatteryOKFileName"), fixed([] { return quoted(batteryPicture()); }));
        t.insert(QStringLiteral("GETRatingVoltage"), fixed([] { return NumText(GetRatingVolt()); }));
        t.insert(QStringLiteral("GETRatingCurrent"), fixed([] { return QString::number(GetRatingCurrent()); }));
        t.insert(QStringLiteral("GETMAXVOL"), [](PageState &page) {
            const float rated = GetRatingVolt();
            // Gauge full scale from the rated voltage: 230 V gives 250, 120 V gives 150, 400 V
            // gives 420; exactly 250 V gives 250, since the tests are strict.
            page.M = rated > 250 ? 420 : rated > 150 ? 250 : 150;
            return QString::number(page.M);
        });
        t.insert(QStringLiteral("GETRatingFrequebcy"), fixed([] { return NumText(GetRatingFreq()); }));
        // Both read page.M, so they give a value only after a GETMAXVOL earlier on the same page;
        // otherwise gauge throws.
        t.insert(QStringLiteral("INVOLP"), [](PageState &page) { return gauge(GetInputVolt(), page.M); });
        t.insert(QStringLiteral("OUTVOLP"), [](PageState &page) { return gauge(GetOutputVolt(), page.M); });
        // These gauges have fixed full scales and need no GETMAXVOL: battery and load 120,
        // frequency 100, temperature 150.
        t.insert(QStringLiteral("BATP"), fixed([] { return gauge(GetBatteryPercent(GetBatteryVolt()), 120); }));
        // The frequency text is turned into a number by Val before scaling; for example, "50.0"
        // gives 5000 / 100 = 50.
        t.insert(QStringLiteral("HZP"), fixed([] { return gauge(korva::vb::Val(GetFrequencyText()), 100); }));
        t.insert(QStringLiteral("LOADP"), when(GetHasLoad, [] { return gauge(GetLoadPercent(), 120); }));
        t.insert(QStringLiteral("TEMPP"), when(GetHasTemperature, [] { return gauge(GetTemperature(), 150); }));
        t.insert(QStringLiteral("DRAWBETLINE"), fixed([] {
                     // Called only for its effect on the window; the tag inserts nothing, and an
                     // exception from makepic reaches ApplyTemplateTags and is logged under
                     // DRAWBETLINE.
                     window().makepic(1);
                     window().makepic(2);
                     return QString();
                 }));
        t.insert(QStringLiteral("GetTypeName"), fixed([] { return quoted(statusPicture()); }));
        t.insert(QStringLiteral("Do5EVENT"), fixed([] {
                     // Inserts nothing; it runs getFiveEvent on the window, whose FiveEventTime
                     // and FiveEventText arrays the EventTime and Event tags read.
                     window().getFiveEvent();
                     return QString();
                 }));
        // Registers EventTime1 to EventTimeN and Event1 to EventN for N = Form8::FiveEvents; each
        // lambda captures its own index by value.
        for (int i = 0; i < Form8::FiveEvents; ++i) {
            t.insert(QStringLiteral("EventTime%1").arg(i + 1), fixed([i] { return window().FiveEventTime[std::size_t(i)]; }));
            t.insert(QStringLiteral("Event%1").arg(i + 1), fixed([i] { return window().FiveEventText[std::size_t(i)]; }));
        }
        // No usable login password: no key, so no login can be made.
        t.insert(QStringLiteral("GETKEY"), fixed([] {
                     return WebLogin::isUsablePassword(settings().LoginPassword) ? SessionKey : QString();
                 }));
        // Each GETCONTROLKEY occurrence calls ControlKeys::issue again.
        t.insert(QStringLiteral("GETCONTROLKEY"), fixed(ControlKeys::issue));
        t.insert(QStringLiteral("GETANSWER"), [](PageState &page) { return page.answer; });
        t.insert(QStringLiteral("GetLoadOutL"), fixed([] { return commentStart(GetHasLoad()); }));
        t.insert(QStringLiteral("GetLoadOutR"), fixed([] { return commentEnd(GetHasLoad()); }));
        t.insert(QStringLiteral("GetTempOutL"), fixed([] { return commentStart(GetHasTemperature()); }));
        t.insert(QStringLiteral("GetTempOutR"), fixed([] { return commentEnd(GetHasTemperature()); }));
        // What the UPS reported, and its stand-in while the UPS is not
        // connected (its readings and state are no longer known then).
        t.insert(QStringLiteral("GetLinkOutL"), fixed([] { return commentStart(GetLinkOK()); }));
        t.insert(QStringLiteral("GetLinkOutR"), fixed([] { return commentEnd(GetLinkOK()); }));
        t.insert(QStringLiteral("GetNoLinkOutL"), fixed([] { return commentStart(!GetLinkOK()); }));
        t.insert(QStringLiteral("GetNoLinkOutR"), fixed([] { return commentEnd(!GetLinkOK()); }));
        // A computer or UPS shutdown counting down, and its time left.
        t.insert(QStringLiteral("GetSysDownOutL"), fixed([] { return commentStart(SysShutdownLeft().has_value()); }));
        t.insert(QStringLiteral("GetSysDownOutR"), fixed([] { return commentEnd(SysShutdownLeft().has_value()); }));
        // While nothing counts down this gives an empty string, matching the section that
        // GetSysDownOutL and GetSysDownOutR hide.
        t.insert(QStringLiteral("GETSYSDOWNTIME"), fixed([] { return SysShutdownLeft().value_or(QString()); }));
        t.insert(QStringLiteral("GetUPSDownOutL"), fixed([] { return commentStart(UPSShutdownLeft().has_value()); }));
        t.insert(QStringLiteral("GetUPSDownOutR"), fixed([] { return commentEnd(UPSShutdownLeft().has_value()); }));
        t.insert(QStringLiteral("GETUPSDOWNTIME"), fixed([] { return UPSShutdownLeft().value_or(QString()); }));
        t.insert(QStringLiteral("DelayShuntDownTime"), fixed([] { return QString::number(settings().UPSShuntDownDelay); }));
        return t;
    }();
    return table;
}

} // namespace

const QStringList &TemplateTagNames()
{
    // Computed once from the table; QHash key order is unspecified, so the order of this list is
    // too.
    static const QStringList names = tagTable().keys();
    return names;
}

bool ApplyTemplateTags(QString &page, const QString &answer)
{
    // A fresh state for each page: M starts at 0, and answer is this call's argument.
    PageState state;
    state.answer = answer;
    bool whole = true;
    qsizetype from = 0;
    for (;;) {
        // Each search starts at from, just past the last inserted value, so text that a value
        // brought in is never searched for tags.
        const qsizetype p = page.indexOf(QLatin1String("<%"), from);
        if (p < 0)
            return whole;
        const qsizetype q = page.indexOf(QLatin1String("%>"), p + 2);
        // An opening "<%" with no "%>" after it ends the scan, and the rest of the page stays as
        // it is.
        if (q < 0)
            return whole;
        // The name is the raw text between the markers, with no trimming: "<% GETTIME %>" looks up
        // " GETTIME " and so gets "".
        const QString name = page.mid(p + 2, q - p - 2);
        QString value;
        const auto tag = tagTable().constFind(name);
        // An unknown name leaves value empty, so the tag is removed without an error.
        if (tag != tagTable().constEnd()) {
            try {
                value = (*tag)(state);
            } catch (const std::exception &e) {
                // whole turns false, but the loop goes on, so every other tag is still replaced.
                whole = false;
                ErrorLine::addText(QStringLiteral("web page: the tag %1 has no value: %2")
                                       .arg(name, QString::fromLocal8Bit(e.what())));
            }
        }
        // Example: in "a<%X%>b" with the value "12", p = 1 and q = 4, the page becomes "a12b", and
        // from = 3, just past the value.
        page = page.left(p) + value + page.mid(q + 2);
        from = p + value.size();
    }
}

} // namespace WebSever
