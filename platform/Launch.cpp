/*
 * Starts outside programs detached, first checking with RunEnd::beforeStart that the program can
 * run, so runnable and start give the same error text. start catches every exception and turns it
 * into false with a text; programPath strips a trailing .exe and resolves the rest in the program
 * folder.
 */
#include "platform/Launch.h"

#include "platform/FailWith.h"
#include "platform/ProgramFolder.h"
#include "platform/RunEnd.h"

#include <QFileInfo>
#include <QProcess>
#include <exception>

namespace korva {

bool Launch::runnable(const QString &program, QString *error)
{
    const RunEnd why = RunEnd::beforeStart(program);
    // failWith stores the text and yields false, so this is true only when beforeStart found no
    // failure.
    return !why.failed() || failWith(error, why.text());
}

bool Launch::start(const QString &program, const QStringList &args, QString *error)
{
    try {
        if (!runnable(program, error))
            return false;
        QProcess process;
        // An absolute path keeps a bare name from being looked up on PATH.
        process.setProgram(QFileInfo(program).absoluteFilePath());
        process.setArguments(args);
        process.setStandardInputFile(QProcess::nullDevice());
        if (!process.startDetached())
            return failWith(error, QStringLiteral("Cannot start %1: %2").arg(program, process.errorString()));
        if (error)
            error->clear();
        return true;
    } catch (const std::exception &e) {
        return failWith(error, QStringLiteral("Cannot start %1: %2").arg(program, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return failWith(error, QStringLiteral("Cannot start %1").arg(program));
    }
}

QString Launch::programPath(const QString &partsName)
{
    QString name = partsName;
    // Letter case is ignored, so "Sendrel.EXE" also becomes "Sendrel".
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return ProgramFolder::resolve(name);
}

} // namespace korva
