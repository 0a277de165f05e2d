/*
 * Writes forms, info tables and single controls as HTML text. A caller can build controls with
 * htmlInput, htmlTextarea and htmlSelect, put their text into the fields and hand these with an
 * HtmlFormDef to htmlForm. Those builders escape the values they are given, so htmlForm writes a
 * control unchanged, while htmlInfoTable expects plain values and escapes them itself. The shorter
 * overloads forward to the longer ones with neutral arguments, and nothing is kept between calls.
 */
#include "common/html.h"

#include "common/values.h"

namespace common {

using namespace Qt::StringLiterals;

namespace {
const QString crlf = QStringLiteral("\r\n");

// The whole label has to match apart from case; one with a space added is an ordinary visible
// label.
bool isHidden(const HtmlField& field) {
    return field.label.compare(u"HIDDEN"_s, Qt::CaseInsensitive) == 0;
}

// An index past the end gives an empty text, so fromArray can take a list that is too short.
// Negative indexes are not checked.
QString at(const QStringList& list, qsizetype i) {
    return i < list.size() ? list.at(i) : QString();
}

// The tail of a table tag, including its ">". The caller writes "<table" and the width in front,
// and no attribute can be added after it.
const QString formTableRest =
    u"borderColorDark='#ddeeff'  borderColorLight='#ddeeff' border='1'  cellpadding='0' "
    u"style='border-collapse: collapse'>"_s;

// The label and control cells of a field in htmlForm; widths as written.
QString formCells(const HtmlField& field, const QString& labelWidth, const QString& controlWidth) {
    // Label and control are not escaped here, so a plain value containing "<" must be escaped
    // before it gets into the field.
    return u"<td width='"_s + labelWidth + u"%' bgcolor='#F7F7F7' align='right'>"_s +
           field.label + u"</td>"_s + crlf + u"<td width='"_s + controlWidth +
           u"%' align='left' >&nbsp;&nbsp;"_s + field.control + u"</td>"_s + crlf;
}

// The cell count has to match the field rows: two cells in one column, four in two columns, where
// the buttons stand in the third. The row is written even when both buttons are off.
QString formButtonRow(const HtmlFormDef& def, bool twoColumns) {
    const QString cell = u"<td  align='left' bgcolor='#F7F7F7'>"_s;
    QString s;
    s += u"<tr>"_s + crlf;
    s += u"<td  bgcolor='#F7F7F7' align='right'>&nbsp;</td>"_s + crlf;
    s += cell + crlf;
    // In two columns the button stands under the second column of labels.
    if (twoColumns)
        s += u"</td>"_s + cell + crlf;
    if (def.showSubmit) {
        const QString caption = def.submitCaption.isEmpty() ? u"提交"_s : def.submitCaption;
        s += u"&nbsp;&nbsp;<input type='button' value='"_s + htmlEscape(caption) + u"' name='"_s +
             def.submitName + u"' ID="_s + def.submitId + u">"_s + crlf;
    }
    if (def.showReset) {
        const QString caption = def.resetCaption.isEmpty() ? u"取消"_s : def.resetCaption;
        // Besides resetting the fields, the click leaves the page for the previous one in the
        // browser's history.
        s += u"&nbsp;<input type='reset' value='"_s + htmlEscape(caption) + u"' name='"_s +
             def.resetName + u"' id='"_s + def.resetId +
             u"' onclick='javascript:window.history.go(-1)'>"_s + crlf;
    }
    if (twoColumns)
        s += u"</td>"_s + cell + crlf;
    s += u"</td>"_s + crlf;
    s += u"</tr>"_s + crlf;
    return s;
}
}  // namespace

HtmlFormDef HtmlFormDef::fromArray(const QStringList& formDef) {
    HtmlFormDef d;
    d.name = at(formDef, 0);
    d.id = at(formDef, 1);
    d.action = at(formDef, 2);
    // Both flags are set from the list, so the struct's default of a shown submit button does not
    // apply here. A number other than 1 leaves the button off.
    d.showSubmit = toInt(at(formDef, 3)) == 1;
    d.showReset = toInt(at(formDef, 4)) == 1;
    d.submitName = at(formDef, 5);
    d.resetName = at(formDef, 6);
    d.submitId = at(formDef, 7);
    d.resetId = at(formDef, 8);
    d.submitCaption = at(formDef, 9);
    d.resetCaption = at(formDef, 10);
    return d;
}

// The name "Find" gives the form id "FindID" and a button "FindOK" with the id "FindOKID". An
// empty caption is filled in later by formButtonRow.
HtmlFormDef actionFormDef(const QString& name, const QString& caption) {
    HtmlFormDef d;
    d.name = name;
    d.id = name + u"ID"_s;
    d.submitName = name + u"OK"_s;
    d.submitId = name + u"OKID"_s;
    d.submitCaption = caption;
    return d;
}

QString htmlForm(const HtmlFormDef& def, const HtmlFields& fields, int labelWidthPct, int layout) {
    return htmlForm(def, fields, labelWidthPct, 0, QString(), layout);
}

QString htmlForm(const HtmlFormDef& def, const HtmlFields& fields, int labelWidthPct,
                 int /*inputWidthPct*/, const QString& extraHtml, int layout) {
    const bool twoColumns = layout != 1;
    QString s;
    s += u"<form name="_s + def.name + u" id="_s + def.id + u" action="_s + def.action + u">"_s +
         crlf;
    s += (twoColumns ? u"<table width=98%  "_s : u"<table width=80%  "_s) + formTableRest + crlf;

    // A label width of 25 leaves 75 for the control.
    const QString oneLabel = QString::number(labelWidthPct);
    const QString oneControl = QString::number(100 - labelWidthPct);
    // Each pair shares half the table: 25 gives 12.5 and 37.5, so two pairs make 100. Dividing by
    // 2.0 keeps the half that integer division would drop.
    const QString twoLabel = numberText(labelWidthPct / 2.0);
    const QString twoControl = numberText(50 - labelWidthPct / 2.0);
    // Counts the shown fields only, so that a hidden one between two others does not upset the
    // pairing.
    int visible = 0;
    for (const HtmlField& field : fields) {
        // The label is dropped but the control is still written, so its value is part of the form
        // and the host can read it.
        if (isHidden(field)) {
            s += field.control + crlf;
            continue;
        }
        if (!twoColumns) {
            // One field a row: the row is not closed; the next "<tr>" or the
            // end of the table closes it.
            s += u"<tr>"_s + crlf + formCells(field, oneLabel, oneControl);
            continue;
        }
        // With three shown fields, 0 opens a row, 1 closes it and 2 opens another that stays open.
        // The "<tr>" of the button row then ends that one.
        if (visible % 2 == 0)
            s += u"<tr>"_s + crlf;
        s += formCells(field, twoLabel, twoControl);
        if (visible % 2 == 1)
            s += u"</tr>"_s + crlf;
        ++visible;
    }

    s += formButtonRow(def, twoColumns);
    if (!extraHtml.isEmpty())
        s += u"<tr><td colspan=2>"_s + extraHtml + u"</td></tr>"_s + crlf;
    s += u"</table>"_s + crlf;
    s += u"</form>"_s + crlf;
    return s;
}

// Uses the same pairing as htmlForm, but a hidden field is left out entirely, as there is no form
// to carry its value.
QString htmlInfoTable(const HtmlFields& fields, int labelWidthPct, int layout) {
    QString s;
    s += crlf;
    s += u"<table  width=98% "_s + formTableRest + crlf;
    int visible = 0;
    for (const HtmlField& field : fields) {
        if (isHidden(field))
            continue;
        // Escaped once for both layouts. Markup passed as the value is therefore shown as text:
        // "<b>" appears on the page as these three characters.
        const QString value = htmlEscape(field.control);
        if (layout == 1) {
            s += u"<tr>"_s + crlf;
            s += u"<td width='"_s + QString::number(labelWidthPct) +
                 u"%'  align='right'  bgcolor='#F7F7F7'>"_s + field.label + u"</td>"_s + crlf;
            s += u"<td width='"_s + QString::number(100 - labelWidthPct) +
                 u"%' align='left'>&nbsp;&nbsp;"_s + value + u"</td>"_s + crlf;
            continue;
        }
        // An odd number of shown fields leaves the last row open, and the end of the table closes
        // it.
        if (visible % 2 == 0)
            s += u"<tr>"_s + crlf;
        s += u"<td width='"_s + numberText(labelWidthPct / 2.0) +
             u"%' align='right'  bgcolor='#F7F7F7'>"_s + field.label + u"</td>"_s + crlf;
        s += u"<td width='"_s + numberText(50 - labelWidthPct / 2.0) +
             u"%' align='left' >&nbsp;&nbsp;"_s + value + u"</td>"_s + crlf;
        if (visible % 2 == 1)
            s += u"</tr>"_s + crlf;
        ++visible;
    }
    s += u"</table>"_s + crlf;
    return s;
}

QString htmlInput(const QString& type, const QString& name, const QString& id,
                  const QString& value, int size, int maxLength, bool readOnly,
                  const QString& extraAttr) {
    return htmlInput(type, name, id, value, size, maxLength, false, QString(), readOnly,
                     extraAttr);
}

QString htmlInput(const QString& type, const QString& name, const QString& id,
                  const QString& value, int size, int maxLength, bool isDate,
                  const QString& dateTarget, bool readOnly, const QString& extraAttr) {
    // type, name and id are unquoted, so a space in one of them would end it early. The value is
    // in single quotes, which is why its apostrophes have to be escaped: "it's" is written as
    // "it&#39;s".
    QString s = u"<input type="_s + type + u" name="_s + name + u" ID="_s + id + u" value='"_s +
                htmlEscape(value) + u"' size="_s + QString::number(size == 0 ? 16 : size) +
                u" maxlength="_s + QString::number(maxLength == 0 ? 50 : maxLength);
    // Browsers keep the first of two equal attributes, so a style in extraAttr has no effect on a
    // readonly input.
    if (readOnly)
        s += u" readonly  style='background-color: #C0C0C0'"_s;
    // dateTarget becomes part of a script expression: "form1.day" gives document.form1.day. Both
    // branches end with a space, which keeps extraAttr apart from what stands before it.
    if (isDate)
        s += u" onclick='Initial(document."_s + dateTarget +
             u");ShowCalendar(\"visible\");' "_s;
    else
        s += u" "_s;
    s += extraAttr + u">"_s + crlf;
    return s;
}

QString htmlTextarea(const QString& name, const QString& id, const QString& text, int rows,
                     int cols) {
    // Escaping keeps a "</textarea>" inside the text from ending the field. Nothing may be put
    // between the tags and the text, as the browser would show it as content.
    return u"<textarea name="_s + name + u" ID="_s + id + u" rows="_s +
           QString::number(rows == 0 ? 6 : rows) + u" cols="_s +
           QString::number(cols == 0 ? 50 : cols) + u">"_s + htmlEscape(text) +
           u"</textarea>"_s + crlf;
}

QString htmlSelect(const QString& name, const HtmlOptions& options, const QString& selectedValue,
                   const QString& extraAttr) {
    return htmlSelect(name, options, selectedValue, QString(), QString(), extraAttr);
}

QString htmlSelect(const QString& name, const HtmlOptions& options, const QString& selectedValue,
                   const QString& changeFrom, const QString& changeTo, const QString& extraAttr) {
    QString s = u"<select  name='"_s + name + u"' "_s;
    // When changeFrom is empty, changeTo is ignored as well.
    if (!changeFrom.isEmpty())
        s += u"onchange=\"javascript:changeitem(document."_s + changeFrom + u",document."_s +
             changeTo + u");\"  "_s;
    s += extraAttr + u">"_s + crlf;
    for (const HtmlOption& option : options) {
        // Compared as stored, before escaping.
        const bool selected = option.value.compare(selectedValue, Qt::CaseInsensitive) == 0;
        // Both branches begin with the quote that closes the value, so it has to stay in each of
        // them.
        s += u"<option value='"_s + htmlEscape(option.value) +
             (selected ? u"' selected>"_s : u"'>"_s) + htmlEscape(option.text) +
             u"</option>"_s + crlf;
    }
    s += u"</select>"_s + crlf;
    return s;
}

}  // namespace common
