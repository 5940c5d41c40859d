// A stand-in for the monitor's per-second writer, run as its own process by
// the concurrency tests: appends readings rows to a day table through the
// database layer, one autocommit row per call, and prints the number of each
// row once it is saved. Usage: db_reading_writer <file> <table> <rows, 0 = endless>
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QCoreApplication>
#include <QTime>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    QString error;
    korva::Database db = korva::Database::open(QString::fromLocal8Bit(argv[1]), &error);
    auto rs = db.isOpen() ? db.openRecordset(QString::fromLocal8Bit(argv[2]), &error) : nullptr;
    if (!rs) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 3;
    }
    const long rows = std::atol(argv[3]);
    for (long n = 0; rows == 0 || n < rows; ++n) {
        rs->addNew();
        rs->setValue(0, QTime(0, 0).addSecs(int(n % 86400)));
        rs->setValue(1, double(n % 1000));
        rs->setValue(3, int(n % 101));
        if (!rs->update(&error)) {
            std::fprintf(stderr, "row %ld: %s\n", n, qPrintable(error));
            return 4;
        }
        std::printf("%ld\n", n);
        std::fflush(stdout);
    }
    return 0;
}
