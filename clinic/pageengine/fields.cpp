/*
 * Turns one field definition into the pieces of a form row or search row. For a form, a preset or
 * stored value goes through formatFieldValue, then fieldShownText finds the label of a related
 * value, and fieldControlHTML writes the control from both texts. searchControlHTML is the
 * counterpart for search forms. The date helpers accept loosely typed dates and give back one
 * notation. getSelect and lookUpRelation share dbRecordset2, so neither may run while the other's
 * rows are still being read; they leave dbRecordset to the caller.
 */
#include "clinic/pageengine/fields.h"

#include "clinic/pageengine/binder.h"
#include "clinic/pageengine/engine.h"
#include "clinic/pageengine/frmMethod.h"
#include "common/errors.h"
#include "common/html.h"
#include "common/values.h"
#include "platform/base/apperror.h"

#include <QRegularExpression>

namespace clinic::pageengine {

using platform::AppError;

namespace {
const QString crlf = QStringLiteral("\r\n");

// Parts are not padded: 9, 5, 0 gives "9:5:0".
QString timeText(int h, int m, int s) {
    return QString::number(h) + QLatin1Char(':') + QString::number(m) + QLatin1Char(':') + QString::number(s);
}

QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

// Matches the shape first and lets QDate and QTime judge the numbers afterwards. Blanks around the
// text are accepted, and anything else left over makes it no date.
std::optional<DateTimeText> readDateTime(const QString& text) {
    // The \2 demands the same separator twice, so "2024/3/5" matches and "2024-3/5" does not.
    // Seconds are optional within the time, and a fraction after them is accepted but dropped.
    static const QRegularExpression re(QStringLiteral(
        "^\\s*([0-9]{4})([-/])([0-9]{1,2})\\2([0-9]{1,2})"
        "(?:[ T]+([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2})(?:\\.[0-9]*)?)?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    DateTimeText d;
    d.date = QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    // The pattern lets impossible dates such as "2023-2-30" through; they end here.
    if (!d.date.isValid())
        return std::nullopt;
    // hasTime keeps a date without a time apart from one that names midnight, as both leave hour,
    // minute and second at 0.
    if (m.hasCaptured(5)) {
        d.hasTime = true;
        d.hour = m.captured(5).toInt();
        d.minute = m.captured(6).toInt();
        d.second = m.hasCaptured(7) ? m.captured(7).toInt() : 0;
        if (!QTime(d.hour, d.minute, d.second).isValid())
            return std::nullopt;
    }
    return d;
}

// Drops a time of day: "2024/3/5 14:07" gives "2024-03-05".
QString formatDate(const QString& text) {
    const auto d = readDateTime(text);
    return d ? dateText(d->date) : text;
}

// A date without a time gets midnight, so "2024/3/5" becomes "2024-03-05 0:0:0" with the default
// separator.
QString formatDateTime(const QString& text, const QString& separator) {
    const auto d = readDateTime(text);
    return d ? dateText(d->date) + separator + timeText(d->hour, d->minute, d->second) : text;
}

QString formatTime(const QString& text) {
    // Either colon may be the full-width U+FF1A, as typed with a Chinese input method. A leading
    // date is matched for its shape only and then dropped, so "2024-3-5 09:05" gives "9:5:0".
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(?:[0-9]{4}[-/][0-9]{1,2}[-/][0-9]{1,2}[ T]+)?([0-9]{1,2})[:\\x{FF1A}]([0-9]{1,2})"
        "(?:[:\\x{FF1A}]([0-9]{1,2})(?:\\.[0-9]*)?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return text;
    const int h = m.captured(1).toInt(), mi = m.captured(2).toInt(), s = m.hasCaptured(3) ? m.captured(3).toInt() : 0;
    if (!QTime(h, mi, s).isValid())
        return text;
    return timeText(h, mi, s);
}

QString todayMidnightText() { return dateText(QDate::currentDate()) + QStringLiteral(" 0:0:0"); }

// The fixed names are tested before the general "$" rule, which would otherwise look them up as
// window pairs. "$datetime" gives today at midnight, not the current time.
QString presetFieldValue(const fieldDef& field, const common::ParamPairs& pairs) {
    const QString& d = field.default_;
    if (same(d, "$date"))
        return dateText(QDate::currentDate());
    if (same(d, "$datetime"))
        return todayMidnightText();
    if (same(d, "$user"))
        return state().currentUser;
    if (same(d, "$year"))
        return QString::number(QDate::currentDate().year());
    if (same(d, "$month"))
        return QString::number(QDate::currentDate().month());
    // Other "$" defaults name a pair: "$iC_id" takes the value of the pair "iC_id".
    if (d.startsWith(QLatin1Char('$')))
        return firstParam(pairs, d.mid(1));
    return d;
}

// Brings a value into the notation of its type. Callers do this before comparing the value or
// looking up its label, so both work on the formatted text. Types not listed pass through
// unchanged.
QString formatFieldValue(const fieldDef& field, const QString& value) {
    switch (field.type) {
    case 1:
    case 2: return QString::number(common::toInt(value));
    case 3: return common::numberText(common::toDouble(value));
    case 5: return formatDate(value);
    case 6: return formatDateTime(value);
    case 10: return formatTime(value);
    default: return value;
    }
}

// Both the table and its matching column must be named; with only one of them the field counts as
// a plain value.
bool hasRelation(const fieldDef& field) {
    return !field.showRelationTable.isEmpty() && !field.showRelationField.isEmpty();
}

// Table and column names come from the schema and are written into the statement, while the values
// are bound to its "?" marks. An empty label from a matching row is still a result, distinct from
// nullopt.
std::optional<QString> lookUpRelation(const fieldDef& field, const QString& value, const QString& typeValue) {
    AppState& st = state();
    SchemaNames& names = engine().schema;
    const QString& t = field.showRelationTable;
    QString sql = QStringLiteral("select ") + names.column(t, field.showRelationShowField) + QStringLiteral(" from ") +
                  names.table(t) + QStringLiteral(" where ");
    platform::Params params;
    // The type condition stands first in the SQL, so its value must also be the first parameter;
    // swapping one without the other would compare the wrong columns.
    if (!field.showRelationTypeField.isEmpty()) {
        sql += names.column(t, field.showRelationTypeField) + QStringLiteral("=? and ");
        params << typeValue;
    }
    sql += names.column(t, field.showRelationField) + QStringLiteral("=? limit 1");
    params << value;
    st.lastSql = sql;
    // getSelect can end with this recordset still open when it fails midway, so it is closed
    // before each use.
    st.dbRecordset2.close();
    st.dbRecordset2.open(sql, st.dbConnection, params);
    std::optional<QString> r;
    if (!st.dbRecordset2.eof())
        r = st.dbRecordset2.field(0).toString();
    st.dbRecordset2.close();
    return r;
}

// Showtype 7 is a hidden input and showtype 2 a select that brings its own labels, so neither
// needs a query here. For other related fields a value without a row shows as "未知".
QString fieldShownText(const fieldDef& field, const QString& value, const common::ParamPairs& pairs) {
    if (field.showtype == 7 || field.showtype == 2 || !hasRelation(field))
        return value;
    const auto label = lookUpRelation(field, value, Placeholders(pairs).resolve(field.showRelationTypeValue));
    return label ? *label : QStringLiteral("未知");
}

namespace {

// The handlers are written as they stand between double quotes, so a definition must not use a
// double quote inside them.
QString eventAttributes(const fieldDef& f) {
    QString s;
    if (!f.onChange.isEmpty())
        s += QStringLiteral(" onChange=\"") + f.onChange + QLatin1Char('"');
    if (!f.onClick.isEmpty())
        s += QStringLiteral(" onClick=\"") + f.onClick + QLatin1Char('"');
    return s;
}

// The control's id is the field name plus "ID"; hiddenInput follows the same rule, so a field
// keeps its id whichever of the two is used.
QString textInput(const fieldDef& f, const QString& value, bool readOnly, const QString& extra = QString()) {
    return common::htmlInput(QStringLiteral("text"), f.name, f.name + QStringLiteral("ID"), value, f.size,
                             f.maxlength, false, QString(), readOnly, extra);
}

QString hiddenInput(const fieldDef& f, const QString& value) {
    return common::htmlInput(QStringLiteral("hidden"), f.name, f.name + QStringLiteral("ID"), value, f.size,
                             f.maxlength, false, QString(), false, QString());
}

// One kind of picker link: the action it asks for, the start of its element id (the field name
// follows) and its caption.
struct Picker {
    int showtype;
    const char* action;
    const char* idLiteral;
    const char* caption;
};

// Searched by showtype, so a showtype may stand here once; a second entry would never be reached.
const Picker pickers[] = {
    {10, "selectMulUser", "selMuluser", "选择"},      {14, "selectMulUser_1", "selMuluser_1", "选择"},
    {15, "selectMulUser_2", "selMuluser_2", "选择"},  {16, "selectOneUser", "selOneuser", "选择"},
    {17, "selectOneUser_1", "selOneuser_1", "选择"},  {18, "selectOneUser_2", "selOneuser_2", "选择"},
    {19, "selectKeCheng", "selKeCheng", "选择"},      {20, "selectJiSuanQi", "selJiSuanQi", "计算器"},
    {21, "selectGood", "selGood", "选择"},            {22, "selectYPSNO", "selectYPSNO", "选择"},
    {23, "autoNo", "autoNo", "自动编号"},
};

// Stops inside the quoted value attribute. The caller has to add the field name, close the quote
// and finish the tag.
QString pickerStart(const char* action) {
    return QStringLiteral("<a href='javascript:noAction();' value='callType=openNew&action=") +
           QString::fromLatin1(action) + QStringLiteral("&fieldName=");
}

// The picker link of showtypes 10 and 14 to 23, with its line break.
QString pickerLink(const fieldDef& f, const char* idLiteral = nullptr) {
    // A given idLiteral replaces only the start of the id; action and caption still come from the
    // table. A showtype without an entry gives an empty text.
    for (const Picker& p : pickers)
        if (p.showtype == f.showtype)
            return pickerStart(p.action) + f.name + QStringLiteral("' id='") +
                   QString::fromLatin1(idLiteral ? idLiteral : p.idLiteral) + f.name + QStringLiteral("'>") +
                   QString::fromUtf8(p.caption) + QStringLiteral("</a>") + crlf;
    return QString();
}

QString dateLink(const fieldDef& f) {
    return pickerStart("selectDate") + f.name + QStringLiteral("' id='selectDate") + f.name +
           QStringLiteral("'><font color='#0000ff'>选择</font></a>");
}

// The second link is left open in the middle of its id attribute, which is why both branches below
// begin by closing the quote and the tag.
QString fileLinks(const fieldDef& f, bool withPreview) {
    QString s = pickerStart("selectFile") + f.name + QStringLiteral("' id='selFile") + f.name +
                QStringLiteral("'>选择</a>&nbsp;&nbsp;") + pickerStart("setEmpty") + f.name +
                QStringLiteral("' id='setEmpty") + f.name;
    // The field's name decides whether it holds a picture: "petPhoto" gets a preview image,
    // "contract" does not.
    const bool picture = f.name.contains(QLatin1String("pic"), Qt::CaseInsensitive) ||
                         f.name.contains(QLatin1String("photo"), Qt::CaseInsensitive);
    if (withPreview && picture)
        s += QStringLiteral("'>&nbsp;&nbsp;清空</a>&nbsp;<img id='") + f.name +
             QStringLiteral("Preview' alt='预览选中的图' />");
    else
        s += QStringLiteral("'>&nbsp;&nbsp;清空</a>");
    return s + crlf;
}

// The element names are fixed and do not come from the field definition, so two such fields on one
// form would share names and ids.
QString classAndChildBlock() {
    using common::htmlInput;
    const QString hidden = QStringLiteral("hidden"), text = QStringLiteral("text");
    return htmlInput(hidden, QStringLiteral("iC_id"), QStringLiteral("iC_idID"), QString(), 10, 255, false, QString(),
                     true, QString()) +
           htmlInput(text, QStringLiteral("iC_id_label"), QStringLiteral("iC_id_labelID"), QString(), 0, 0, false,
                     QString(), true, QString()) +
           htmlInput(hidden, QStringLiteral("iS_id"), QStringLiteral("iS_idID"), QString(), 10, 255, false, QString(),
                     true, QString()) +
           htmlInput(text, QStringLiteral("iS_id_label"), QStringLiteral("iS_id_labelID"), QString(), 0, 0, false,
                     QString(), true, QString()) +
           QStringLiteral("<a href='javascript:noAction();' value='callType=openNew&action=selectClassStudent' "
                          "id='selClassStudent'>选择</a>") +
           crlf;
}

// The type value is passed unresolved because getSelect replaces its placeholders itself.
common::HtmlOptions optionsOf(const fieldDef& f, bool showAll) {
    return frmMethod::getSelect(f.showRelationTable, f.showRelationField, f.showRelationShowField,
                                f.showRelationTypeField, f.showRelationTypeValue, showAll);
}

}  // namespace

// The hint text goes in unescaped, so markup in the definition takes effect.
QString fieldHint(const fieldDef& field) {
    return QStringLiteral("<font color=#ff000>") + field.info + QStringLiteral("</font>");
}

// The showtype picks the control. Inputs receive the raw value, while shownText is escaped here
// once and used where the text itself is displayed. The hint is added in every case, even when the
// control is empty.
QString fieldControlHTML(const fieldDef& f, const QString& value, const QString& shownText, FormKind kind) {
    const QString shown = common::htmlEscape(shownText);
    QString s;
    switch (f.showtype) {
    case 1:
        // A date field (type 5) has a read-only input and is filled through the date link; other
        // types are typed in.
        s = f.type == 5 ? textInput(f, value, true, eventAttributes(f)) + dateLink(f)
                        : textInput(f, value, false, eventAttributes(f));
        break;
    case 2: s = common::htmlSelect(f.name, optionsOf(f, false), value, eventAttributes(f)); break;
    case 3: s = common::htmlTextarea(f.name, f.name + QStringLiteral("ID"), value, f.height, f.width); break;
    case 7: s = hiddenInput(f, value); break;
    // Showtype 8 has no input, so the form does not submit the field; showtype 9 shows the same
    // text and adds a hidden input that carries the value.
    case 8: s = shown; break;
    case 9: s = shown + hiddenInput(f, value); break;
    case 10:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18: s = textInput(f, value, true) + pickerLink(f); break;
    case 19:
    case 20:
    case 22:
    case 23: s = textInput(f, value, false) + pickerLink(f); break;
    // The link's id depends on the form: for a field "x" it is "selFoodx" on the add form and
    // "selGoodx" on the edit form.
    case 21: s = textInput(f, value, false) + pickerLink(f, kind == FormKind::Add ? "selFood" : "selGood"); break;
    // Class and child can be picked only while adding; the edit form just displays the text.
    case 12: s = kind == FormKind::Add ? classAndChildBlock() : shown; break;
    case 13: s = textInput(f, value, true) + fileLinks(f, true); break;
    default: s = kind == FormKind::Add ? QString() : shown; break;
    }
    return s + fieldHint(f);
}

// Differs from the form controls in having no hint and no event handlers, and its select starts
// with the "全部" option. Showtypes without a case give an empty text.
QString searchControlHTML(const fieldDef& f, const QString& value, const QString& display) {
    switch (f.showtype) {
    case 1: return f.type == 5 ? textInput(f, value, true) + dateLink(f) : textInput(f, value, false);
    case 2: return common::htmlSelect(f.name, optionsOf(f, true), value, QString());
    case 3: return common::htmlTextarea(f.name, f.name + QStringLiteral("ID"), value, f.height, f.width);
    case 7: return hiddenInput(f, value);
    case 8: return common::htmlEscape(display);
    case 9: return common::htmlEscape(display) + hiddenInput(f, value);
    case 10:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18: return textInput(f, value, true) + pickerLink(f);
    // The visible input holds the value, and the display text travels beside it in a hidden
    // "_label" input.
    case 11:
        return textInput(f, value, true) +
               common::htmlInput(QStringLiteral("hidden"), f.name + QStringLiteral("_label"),
                                 f.name + QStringLiteral("_labelID"), display, f.size, f.maxlength, false, QString(),
                                 true, QString()) +
               QStringLiteral("<a href='javascript:noAction();' value='callType=openNew&action=selectStudent&fieldName=") +
               f.name + QStringLiteral("' id='selStudent") + f.name + QStringLiteral("'>选择</a>") + crlf;
    case 13: return textInput(f, value, true) + fileLinks(f, false);
    case 21: return textInput(f, value, false) + pickerLink(f, "selGood");
    case 22:
    case 23: return textInput(f, value, false) + pickerLink(f);
    default: return QString();
    }
}

}  // namespace clinic::pageengine

namespace clinic::frmMethod {

using namespace pageengine;

// Counts the rows, sizes the list from that count and then fills it with a second statement. Both
// statements share one condition and one parameter list, so they must be changed together.
common::HtmlOptions getSelect(const QString& showRelationTable, const QString& showRelationField,
                              const QString& showRelationShowField, const QString& showRelationTypeField,
                              const QString& showRelationTypeValue, bool showAll) {
    AppState& st = state();
    st.dbRecordset2.close();
    try {
        SchemaNames& names = engine().schema;
        const QString typeValue = Placeholders(windowParams()).resolve(showRelationTypeValue);
        const QString table = names.table(showRelationTable);
        QString where;
        platform::Params params;
        if (!showRelationTypeField.isEmpty()) {
            where = QStringLiteral(" where ") + names.column(showRelationTable, showRelationTypeField) +
                    QStringLiteral("=?");
            params << typeValue;
        }
        st.lastSql = QStringLiteral("select count(*) as iCount from ") + table + where;
        const int count = common::countBySql(st.lastSql, params);
        // With three rows, showAll gives four entries and filling starts at index 1. Without
        // showAll an empty table still gives one blank option.
        common::HtmlOptions options(showAll ? count + 1 : std::max(count, 1));
        qsizetype next = 0;
        if (showAll)
            options[next++] = {QString(), QStringLiteral("全部")};
        st.lastSql = QStringLiteral("select * from ") + table + where;
        st.dbRecordset2.open(st.lastSql, st.dbConnection, params);
        while (!st.dbRecordset2.eof()) {
            // Rows added between the count and the select would run past the end of the list, so
            // that raises an error.
            if (next >= options.size())
                throw AppError(platform::errSubscript, QStringLiteral("getSelect"), QStringLiteral("下标越界"));
            const platform::Value v = st.dbRecordset2.field(showRelationField);
            const platform::Value label = st.dbRecordset2.field(showRelationShowField);
            // One Null value or label gives up the whole list, since the catch below returns no
            // options.
            if (v.isNull() || label.isNull())
                throw AppError(94, QStringLiteral("getSelect"), QStringLiteral("无效使用 Null"));
            options[next++] = {v.toString(), label.toString()};
            st.dbRecordset2.moveNext();
        }
        st.dbRecordset2.close();
        return options;
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("getSelect()"), QStringLiteral("frmMethod"));
        return {};
    }
}

}  // namespace clinic::frmMethod
