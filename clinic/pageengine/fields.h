#pragma once
#include "clinic/pageengine/definitions.h"
#include "common/querystring.h"

#include <QDateTime>
#include <QString>
#include <optional>

// How one field definition becomes a form row: its preset value, the value
// in the form's notation, the text shown for a related value and the
// control with its picker links.
namespace clinic::pageengine {

enum class FormKind { Add, Edit };

QString presetFieldValue(const fieldDef& field, const common::ParamPairs& pairs);
QString formatFieldValue(const fieldDef& field, const QString& value);
QString fieldShownText(const fieldDef& field, const QString& value, const common::ParamPairs& pairs);
QString fieldControlHTML(const fieldDef& field, const QString& value, const QString& shownText, FormKind kind);
// The control of a field in the list page's search form.
QString searchControlHTML(const fieldDef& field, const QString& value, const QString& display);
// The hint that ends every content cell of the add and edit forms.
QString fieldHint(const fieldDef& field);

// The display column of the row of the field's relation table whose
// relation column equals value (and whose type column equals typeValue when
// the field names one); nullopt when no row matches. Runs on dbRecordset2.
std::optional<QString> lookUpRelation(const fieldDef& field, const QString& value, const QString& typeValue);
bool hasRelation(const fieldDef& field);

// A date as the forms and checks read one: year first, "-" or "/" between
// the parts, optionally a time of day.
struct DateTimeText {
    QDate date;
    bool hasTime = false;
    int hour = 0, minute = 0, second = 0;
};
std::optional<DateTimeText> readDateTime(const QString& text);
// "yyyy-MM-dd"; text that is no date is returned unchanged.
QString formatDate(const QString& text);
// "yyyy-MM-dd" + separator + "h:m:s" (no leading zeros in the time).
QString formatDateTime(const QString& text, const QString& separator = QStringLiteral(" "));
// "h:m:s" of a time of day (or of a date's time).
QString formatTime(const QString& text);
// Today at midnight in the forms' notation.
QString todayMidnightText();

}  // namespace clinic::pageengine
