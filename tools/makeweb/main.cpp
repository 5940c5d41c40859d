// makeweb: builds the program folder's web folders.
//   makeweb <data/web folder> <program folder> <web pictures folder>
#include "WebFolderBuilder.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: makeweb <data/web folder> <program folder> <web pictures folder>\n");
        return 2;
    }
    WebFolderBuilder builder;
    if (!builder.build(args[1], args[2], args[3])) {
        std::fprintf(stderr, "makeweb: %s\n", qPrintable(builder.error()));
        return 1;
    }
    std::printf("makeweb: %d files written into %s\n", builder.written(), qPrintable(WebFolderBuilder::folders().join(QStringLiteral(", "))));
    return 0;
}
