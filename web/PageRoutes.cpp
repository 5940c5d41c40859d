/*
 * Builds the dispatch table once, as a static list of rows, and hands it out by reference. Each
 * row names a method, a path, an optional body field and whether that field is required, plus a
 * builder calling a page-making method of the Form8 instance. The page() wrapper turns builders
 * that return nothing into ones answering CommandAnswer::None. Only the AddEventPage and
 * AnyControl rows answer with their own CommandAnswer. The GET rows make their pages for the year
 * and month of args.today.
 */
#include "web/PageRoutes.h"

#include "platform/forms/FormRegistry.h"
#include "web/Form8.h"

namespace {

// Called inside each builder, so the Form8 instance is looked up when a request runs, not when the
// table is built.
Form8 &server()
{
    return korva::form<Form8>();
}

qint16 year(const PageArgs &args)
{
    return qint16(args.today.year());
}

qint16 month(const PageArgs &args)
{
    return qint16(args.today.month());
}

// A builder that answers no command.
template <typename Build>
std::function<CommandAnswer(const PageArgs &)> page(Build build)
{
    // build is captured by value, so each row holds its own copy of the lambda it wraps.
    return [build](const PageArgs &args) {
        build(args);
        return CommandAnswer::None;
    };
}

} // namespace

const QList<PageRoute> &pageRoutes()
{
    // These locals are read only while the static table is being initialized on the first call;
    // later calls return the table already built.
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    const QString t1 = QStringLiteral("T1");
    // The two POST rows for "/scheduleevent.htm" are tried in order: a body with T1 runs
    // MakeeventPage, otherwise one with T2 runs AddEventPage. Since neither row is required, a
    // body with neither field just gets the file.
    static const QList<PageRoute> routes{
        {get, QStringLiteral("/schedule.htm"), {}, false,
         page([](const PageArgs &args) { server().MakeScheduleShowPage(year(args), month(args)); })},
        {get, QStringLiteral("/scheduleevent.htm"), {}, false, page([](const PageArgs &) { server().MakeTodayEventPage(); })},
        {get, QStringLiteral("/eventselect.htm"), {}, false,
         page([](const PageArgs &args) { server().MakeEventSelectPage(year(args), month(args)); })},
        {post, QStringLiteral("/Mundata.htm"), t1, true, page([](const PageArgs &args) { server().QueryDataHour(args.A); })},
        {post, QStringLiteral("/showpic.htm"), t1, true, page([](const PageArgs &args) { server().QueryChartHour(args.A); })},
        {post, QStringLiteral("/showpic1.htm"), t1, true, page([](const PageArgs &args) { server().QueryChartHour(args.A); })},
        {post, QStringLiteral("/scheduleshow.htm"), t1, true,
         page([](const PageArgs &args) { server().ScheduleMonthPost(args.A); })},
        {post, QStringLiteral("/scheduleevent.htm"), t1, false, page([](const PageArgs &args) { server().MakeeventPage(args.A); })},
        {post, QStringLiteral("/scheduleevent.htm"), QStringLiteral("T2"), false,
         [](const PageArgs &args) { return server().AddEventPage(args.A); }},
        {post, QStringLiteral("/eventdata.htm"), t1, true, page([](const PageArgs &args) { server().QueryEventDay(args.A); })},
        {post, QStringLiteral("/controlmain.htm"), t1, true, [](const PageArgs &args) { return server().AnyControl(args.A); }},
        {post, QStringLiteral("/eventselect.htm"), t1, true, page([](const PageArgs &args) { server().EventMonthPost(args.A); })},
    };
    // The reference is to a function-local static, so it stays valid for the rest of the program.
    return routes;
}
