#pragma once
// The template tags of the web pages: "<%NAME%>" in a page is replaced by a
// live value (readings, status, rated values and identity, gauges, the five
// latest events, the keys, the status charts) before the page is sent.

#include <QString>
#include <QStringList>

namespace WebSever {

// Replaces the tags of `page` from the first to the last; the search goes
// on after each inserted value, so a value is never read as tags. A value
// that fails (INVOLP or OUTVOLP before GETMAXVOL, a "<%" without "%>", an
// event row of no known type, a chart that cannot be drawn) ends the
// replacement there: the tags before it are replaced, it and the rest stay.
// False when it ended so.
bool ApplyTemplateTags(QString &page);

// The names the pages may use (any other name gives "").
const QStringList &TemplateTagNames();

} // namespace WebSever
