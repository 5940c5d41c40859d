#pragma once

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QObject>
#include <QString>

#include <memory>

namespace korva {

// The data control of a window: a database file, a record source and the
// recordset opened from them. refresh() (re)opens the record source; it is
// synchronous and processes no events. A failed refresh leaves no recordset.
class DataControl : public QObject
{
    Q_OBJECT
public:
    explicit DataControl(QObject *parent = nullptr);
    ~DataControl() override;

    // The file, as a full path (see Database::programFile for the old names).
    void setDatabaseName(const QString &fileName);
    QString databaseName() const;
    void setRecordSource(const QString &source);
    QString recordSource() const;

    bool refresh(QString *error = nullptr);
    Recordset *recordset() const;   // nullptr before the first good refresh
    Database database() const;

signals:
    void recordsetAboutToChange();   // the current recordset is about to be replaced or dropped
    void recordsetChanged();         // after every refresh, good or failed
    void reposition();               // the recordset's current row changed

private:
    QString databaseName_;
    QString recordSource_;
    Database database_;
    std::unique_ptr<Recordset> recordset_;
};

} // namespace korva
