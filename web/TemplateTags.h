#pragma once
// The template tags of the web pages: "<%NAME%>" in a page is replaced by a
// live value (readings, status, rated values and identity, gauges, the five
// latest events, the keys, the status charts) before the page is sent.

#include <QString>
#include <QStringList>

namespace WebSever {

// Replaces the tags of `page` from the first to the last; the search goes
// on after each inserted value, so a value is never read as tags. A value
// that fails (INVOLP or OUTVOLP before GETMAXVOL, a chart that cannot be
// drawn, an event table that cannot be read) gives "" and an error line
// naming the tag, and the replacement goes on: no tag reaches a page. A
// "<%" without a later "%>" is no tag and stays. `answer` is the code of
// the command this page answers (tag GETANSWER; "" for none). False when a
// value failed.
bool ApplyTemplateTags(QString &page, const QString &answer = QString());

// The names the pages may use (any other name gives "").
const QStringList &TemplateTagNames();

} // namespace WebSever
