/*
 * Holds a window's file name and record source and turns them into a recordset on refresh(). The
 * database handle is opened on the first refresh and kept afterwards; a new file name closes it,
 * and the next refresh reopens it.
 */
#include "platform/db/DataControl.h"

namespace korva {

DataControl::DataControl(QObject *parent)
    : QObject(parent)
{
}

DataControl::~DataControl() = default;

void DataControl::setDatabaseName(const QString &fileName)
{
    if (fileName == databaseName_)
        return;
    databaseName_ = fileName;
    // Only this handle is dropped. Recordsets already open keep their own share of the old
    // connection.
    database_.close();
}

QString DataControl::databaseName() const { return databaseName_; }

void DataControl::setRecordSource(const QString &source) { recordSource_ = source; }

QString DataControl::recordSource() const { return recordSource_; }

Recordset *DataControl::recordset() const { return recordset_.get(); }

Database DataControl::database() const { return database_; }

bool DataControl::refresh(QString *error)
{
    if (!database_.isOpen())
        database_ = Database::open(databaseName_, error);
    // The new recordset is opened before any signal is sent, so listeners still see the old one at
    // recordsetAboutToChange. A failed open leaves fresh null, and the old recordset is dropped
    // anyway.
    std::unique_ptr<Recordset> fresh = database_.isOpen() ? database_.openRecordset(recordSource_, error) : nullptr;
    emit recordsetAboutToChange();
    recordset_ = std::move(fresh);
    if (recordset_)
        connect(recordset_.get(), &Recordset::reposition, this, &DataControl::reposition);
    emit recordsetChanged();
    if (recordset_)
        emit reposition();
    return recordset_ != nullptr;
}

} // namespace korva
