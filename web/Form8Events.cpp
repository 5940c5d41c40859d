// Form8.getFiveEvent: the five latest events for the tags Event1-5 and
// EventTime1-5.
#include "web/Form8.h"

#include "core/CoreTexts.h"
#include "core/DataCenterEvents.h"
#include "platform/VbRuntime.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <stdexcept>

// Reads the whole allevent table and treats its last rows as the newest events, with field 0 as
// the time text and field 1 as the type.
void Form8::getFiveEvent()
{
    QString error;
    const korva::Database db = korva::Database::open(korva::Database::programFile(QStringLiteral("\\database\\Event.mdb")), &error);
    std::unique_ptr<korva::Recordset> rows = db.isOpen() ? db.openRecordset(QStringLiteral("allevent"), &error) : nullptr;
    if (!rows)
        throw std::runtime_error(("allevent: " + error).toStdString());
    if (rows->recordCount() == 0)
        return;   // the entries keep what they held
    // Emptied only once there are rows, so a table with fewer than five rows leaves the later
    // entries blank. An empty table returns above with the old texts kept.
    FiveEventText.fill(QString());
    FiveEventTime.fill(QString());
    const int last = rows->recordCount() - 1;
    for (int i = 0; i < FiveEvents && last - i >= 0; ++i) {
        const int row = last - i;
        // A type outside ProgramStart to UPSTest throws after the entries were cleared, leaving
        // the ones filled so far.
        const double type = korva::vb::Val(rows->textAt(row, 1));
        if (type < int(DataCenter::ProgramStart) || type > int(DataCenter::UPSTest))
            throw std::runtime_error("allevent: an event of no known type");
        FiveEventText[std::size_t(i)] = DataCenter::EventTypeName(int(type));
        FiveEventTime[std::size_t(i)] = rows->textAt(row, 0);
    }
}
