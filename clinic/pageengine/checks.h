#pragma once
#include "clinic/pageengine/definitions.h"
#include "common/querystring.h"
#include "common/typednumber.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

// What the save and search pages do with submitted values: the checks, the
// conversion into the values written and the uniqueness look-up.
namespace clinic::pageengine {

// A number as staff type it (common/typednumber.h): digits with one point
// and a sign, blanks around it, full-width forms as ASCII; never a comma
// ("1,200" is no 1200 and "12,7" no 127), an exponent or a unit; not the
// empty text.
bool readsAsNumber(const QString& value);
// The same for a field: a whole number for a field of whole numbers
// (type 2), where "2.5" is not read as 2.
bool readsAsNumber(const fieldDef& field, const QString& value);
// The field's value read as the number of its kind: its stored spelling, or
// why it is none.
common::TypedNumber fieldNumber(const fieldDef& field, const QString& value);
bool readsAsDate(const QString& value);

// The message of the first failing field of a save ("" when all pass).
QString checkSubmittedValues(const QList<fieldDef>& fields, const common::ParamPairs& pairs);
// The same for a search: empty values pass, and so does a number field's
// "null" flag.
QString checkSearchValues(const QList<fieldDef>& fields, const common::ParamPairs& pairs);

// One column written and its value (whole number, real number or text).
struct ColumnValue {
    QString column;
    QVariant value;
};
// A file the user chose, and the name it is stored under in appWeb/files/.
struct ChosenFile {
    QString path;
    QString storedName;
};

// The columns a field writes (none, one, or iC_id and iS_id), converted by
// the field's kind. A chosen file is added to files under a new stored name.
// table is the action's table: a number of a kind that the definition keeps
// as text goes into a numeric column as the number read.
QList<ColumnValue> convertFieldValue(const fieldDef& field, const common::ParamPairs& pairs, const QString& table,
                                     QList<ChosenFile>* files);

// True when another row of table holds the value of the field's column. On
// update, keyColumn and keyValue name the record itself, which never counts.
bool valueTaken(const QString& table, const fieldDef& field, const QList<ColumnValue>& converted,
                const QString& keyColumn = QString(), const QString& keyValue = QString());

// The name a chosen file is stored under: the date and time (every part
// padded but the minute), a number from 1 to 100 and the file's own
// extension (letters and digits only, else none); drawn again while `taken`
// says the name is in use.
QString storedFileName(const QString& chosenPath, const QDateTime& now,
                       const std::function<bool(const QString&)>& taken);
// The folder of stored files, where the report list's pictures load from.
QString storedFilesFolder();

}  // namespace clinic::pageengine
