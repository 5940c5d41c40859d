#pragma once

#include "platform/db/Field.h"
#include "platform/db/FieldType.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

namespace korva {

class DbConnection;

// The rows of one record source, read whole into memory when it is opened
// (no statement stays open afterwards), with the old engine's cursor rules:
//
//  - positions run from -1 (BOF, before the first row) to recordCount()
//    (EOF, after the last row); an empty recordset is BOF and EOF at once;
//  - opening leaves the first row current;
//  - moveFirst/moveLast fail on an empty recordset, movePrevious fails at BOF,
//    moveNext fails at EOF; movePrevious from row 0 lands on BOF and moveNext
//    from BOF goes to row 0;
//  - absolutePosition() is -1 without a current row and can be set to 0..count-1;
//  - reposition() is emitted after the open and after every move.
//
// A recordset over one table (a bare table name, or "Select * From [t] ..."
// with no ordering of its own) delivers its rows in table order and can be
// changed: addNew/edit, setValue, update; remove. Every change is written to
// the file at once (one autocommit statement) and mirrored in memory; an added
// row goes to the end and the current row stays where it was.
class Recordset : public QObject
{
    Q_OBJECT
public:
    enum class EditMode { None, Edit, AddNew };

    ~Recordset() override;

    QString source() const;       // the record source as given
    QString tableName() const;    // the one table behind it, empty for other selects
    bool isUpdatable() const;

    // Cursor.
    int recordCount() const;
    int absolutePosition() const;
    bool setAbsolutePosition(int position);
    bool bof() const;
    bool eof() const;
    bool hasCurrent() const;      // a row is current (not BOF, EOF or a removed row)
    bool moveFirst();
    bool moveLast();
    bool moveNext();
    bool movePrevious();

    // Fields of the current row (or of the edit buffer while editing).
    int fieldCount() const;
    int fieldIndex(const QString &name) const;   // -1 when none; letter case ignored
    QString fieldName(int index) const;
    FieldType fieldType(int index) const;
    Field field(int index);
    Field field(const QString &name);
    QVariant value(int index) const;             // see Field::value
    QString text(int index) const;               // see Field::text
    bool isNull(int index) const;
    bool setValue(int index, const QVariant &value, QString *error = nullptr);

    // Any row, without moving the cursor (bound views, charts, exports).
    QVariant valueAt(int row, int index) const;
    QString textAt(int row, int index) const;
    bool isNullAt(int row, int index) const;
    // A numeric or date field as a number (a date as seconds since 1899-12-30
    // 00:00:00); NaN for NULL or a value that is no number.
    double numberAt(int row, int index) const;

    // Changes.
    EditMode editMode() const;
    bool addNew(QString *error = nullptr);   // starts a new row, every field NULL
    bool edit(QString *error = nullptr);     // starts changing the current row
    bool update(QString *error = nullptr);   // saves the row being added or changed
    void cancelUpdate();
    // Deletes the current row. No row is current afterwards; moveNext goes to
    // the row that followed it, movePrevious to the row before it.
    bool remove(QString *error = nullptr);

    // The first row, in recordset order, that matches a condition written like
    // a Where clause ("[type] = 3", "[DateANDTime] >= #2024/5/1#"). Found: it
    // becomes current and noMatch() is false. Not found: noMatch() is true and
    // the cursor stays. Only for a recordset over one table.
    bool findFirst(const QString &criteria, QString *error = nullptr);
    bool noMatch() const;

    // Reads the record source again; the first row becomes current.
    bool requery(QString *error = nullptr);

signals:
    void reposition();

private:
    friend class Database;
    class Private;
    explicit Recordset(std::unique_ptr<Private> d);
    void setPosition(int position);

    std::unique_ptr<Private> d;
};

} // namespace korva
