#pragma once
// The dispatch table: which requests run a page builder before their file
// is sent. A builder writes or refreshes the file the answer then carries
// (or acts, as the remote control does). New pages plug in by a row of
// pageRoutes() in PageRoutes.cpp.

#include "web/CommandAnswer.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

struct PageArgs {
    // The posted text after the first "<field>=" of the body, as received
    // (no decoding); empty for a route without a field.
    QString A;
    // The current date (the GET builders make today's pages).
    QDate today;
};

struct PageRoute {
    QString method;    // "GET" or "POST"
    QString path;      // exact, letter case counts
    // The body field the builder takes ("T1", "T2"), or empty: the builder
    // always runs. Rows of one path are tried in table order: the first
    // whose field the body holds runs.
    QString field;
    // Without the field the request is refused (400); otherwise the next
    // row is tried, and with none left only the file is sent.
    bool required = false;
    // Throws on failure: the request is then refused (400) and the error
    // list names the connection and the path. A command answers what it
    // did (the page served shows it); a page builder answers None.
    std::function<CommandAnswer(const PageArgs &)> build;
};

const QList<PageRoute> &pageRoutes();
