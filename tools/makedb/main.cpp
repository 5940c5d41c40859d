// makedb: builds the database files of the program folder from their text
// sources.
//   makedb create <schema.sql> <file.db>   make the file from the schema unless it exists
//   makedb lang <LangData.tsv> <file.db>   (re)write the language table
#include "DatabaseFileWriter.h"
#include "mainwindow/LanguageTableSource.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: makedb create <schema.sql> <file.db>\n"
                         "       makedb lang <LangData.tsv> <file.db>\n");
    return 2;
}

int failed(const QString &what, const QString &why)
{
    std::fprintf(stderr, "makedb: %s: %s\n", qPrintable(what), qPrintable(why));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return usage();
    const QString &command = args[1], &source = args[2], &target = args[3];
    QString error;
    if (command == u"create") {
        bool created = false;
        if (!DatabaseFileWriter::createFromSchema(source, target, &created, &error))
            return failed(target, error);
        if (created)
            std::printf("makedb: created %s\n", qPrintable(target));
        return 0;
    }
    if (command == u"lang") {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            return failed(source, file.errorString());
        QList<QStringList> rows;
        if (!LanguageTableSource::parse(file.readAll(), rows, &error))
            return failed(source, error);
        if (!DatabaseFileWriter::writeLanguageTable(rows, target, &error))
            return failed(target, error);
        return 0;
    }
    return usage();
}
