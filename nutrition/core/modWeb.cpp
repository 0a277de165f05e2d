/*
 * Builds the HTML of a page in pieces, puts the finished page on screen and reads a click on it
 * back as name/value pairs. htmlHead and htmlTail enclose the blocks, forms and controls that the
 * other builders return. showPage takes the whole text from state().pageHtml, writes it to the one
 * page file and navigates the browser there. A later click comes in as an element id, and
 * collectClickParams turns the element, or the form around it, into the pairs that getParam
 * searches. The builders and the reader are tied together by the ids, names and tag types written
 * into the markup.
 */
#include "nutrition/core/modWeb.h"

#include "common/html.h"
#include "common/pages.h"
#include "common/values.h"
#include "nutrition/core/frmSJ.h"
#include "nutrition/core/modPub.h"
#include "nutrition/core/state.h"
#include "platform/browser/browser.h"
#include "platform/settings/appfolder.h"
#include "platform/ui/ui.h"

#include <QDir>

namespace nutrition {

namespace {

const QString crlf = QStringLiteral("\r\n");
const QChar dq = u'"';

QString esc(const QString& text) { return common::htmlEscape(text); }

bool startsWithCi(const QString& text, const char* prefix) {
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

bool isCi(const QString& text, const char* word) {
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// htmlHead writes these lines in order. The nullptr is the slot where it puts the width, "
// width: 90%;" for a widthPct of 90, so it has to stay between the braces of table.tbody.
const char* const styleSheet[] = {
    "table,td {", "    font-size: 11pt;", "}",
    "table.tbody {", "    background-color: #000000;", nullptr /* width */, "    border: 0px;", "}",
    "td.thead {", "    background-color: #BCFF79;", "    padding: 2px;", "}",
    "td.middle {", "    background-color: #FFFBEE;", "}",
    "A {", "    color: #0000FF;", "text-decoration: none;", "}",
    "A:hover {", "    color: #3F8805;", "    text-decoration: none;", "}",
    "A.c1 {", "    color: green;", "    text-decoration: none;", "}",
    "A.c1:hover {", "    color: red;", "    text-decoration: none;", "}",
};

// The opening script tag comes from htmlHead; the last entry here closes it. clickAction folds and
// unfolds the blocks of htmlBlockBegin. CNumber drops thousands commas before it converts, so
// "1,234" gives 1234, and a text that is no number gives 0.
const char* const pageScript[] = {
    "<!-- ",
    "function clickAction(selDiv){",
    "    sDiv= eval(selDiv);",
    "    if (sDiv.style.display == \"none\") {",
    "        sDiv.style.display = \"block\";",
    "    }else{",
    "        sDiv.style.display = \"none\";",
    "    }",
    "}",
    "function noAction(){",
    "}",
    "",
    "function resetKJNum(s){ ",
    "    return (''+s).replace(/,/g,''); ",
    "} ",
    "function CNumber(var1){",
    "var1=resetKJNum(var1);",
    "if (isNaN(var1)){",
    "    return 0;",
    "}else{",
    "    return Number(var1);",
    "}",
    "}",
    "//-->",
    "</script>",
};

}  // namespace

// widthPct reaches only the table.tbody class, not the body or the header table. The text ends
// after the page script with the body still open, so content follows directly and htmlTail closes
// the page.
QString htmlHead(const QString& title, const QString& headerText, int widthPct, const QString& bgColor,
                 bool withDynTable, bool withVml, bool withMargins) {
    QString h;
    if (withVml)
        h += QStringLiteral("<html  xmlns:v='urn:schemas-microsoft-com:vml'>") + crlf + QStringLiteral("<STYLE>") +
             crlf + QStringLiteral("v\\:* { Behavior: url(#default#VML) }") + crlf + QStringLiteral("</STYLE>") +
             crlf + QStringLiteral("<head>") + crlf;
    else
        h += QStringLiteral("<html>") + crlf + QStringLiteral("<head>") + crlf;
    h += QStringLiteral("<meta http-equiv=") + dq + QStringLiteral("Content-Type") + dq + QStringLiteral("content=") +
         dq + QStringLiteral("text/html; charset=gb2312") + dq + QStringLiteral(">") + crlf;
    // The relative src is resolved against the page file, so dyn-table.js has to lie in the same
    // folder as the file showPage writes.
    if (withDynTable)
        h += QStringLiteral("<SCRIPT language=JavaScript src='dyn-table.js'></SCRIPT>") + crlf;
    h += QStringLiteral("<STYLE type=text/css>body {") + crlf + QStringLiteral("font-size: 11pt;") + crlf +
         QStringLiteral("scrollbar-base-color: &HFFC0C0;") + crlf + QStringLiteral("scrollbar-arrow-color: &HFFC0C0;") +
         crlf + QStringLiteral("background-color: ") + bgColor + crlf + QStringLiteral("}") + crlf;
    for (const char* line : styleSheet) {
        if (line)
            h += QLatin1String(line);
        else
            h += QStringLiteral("    width: ") + QString::number(widthPct) + QStringLiteral("%;");
        h += crlf;
    }
    h += QStringLiteral("</STYLE>") + crlf;
    QString margins;
    // The margins are copied into the text at this moment; a page already built keeps its old ones
    // when the state changes.
    if (withMargins) {
        const AppState& st = state();
        margins = QStringLiteral(" topmargin='") + esc(st.topPad) + QStringLiteral("px' leftmargin='") +
                  esc(st.leftPad) + QStringLiteral("px' rightmargin='") + esc(st.rightPad) + QStringLiteral("px'");
    }
    h += QStringLiteral("<title>") + esc(title) + QStringLiteral("</title>") + crlf + QStringLiteral("</head>") +
         crlf + QStringLiteral("<body ") + margins + QStringLiteral(">") + crlf;
    if (!headerText.isEmpty())
        h += QStringLiteral("<table class='tbody' bgcolor='#ffffff' width='100%' cellspacing='0' align='center' "
                            "cellPadding='0' height='25'>") +
             crlf + QStringLiteral("<tr><td class='right' height=''  bgcolor='#ffffff'>") + headerText + crlf +
             QStringLiteral("</td></tr>") + crlf + QStringLiteral("</table>");
    h += QStringLiteral("<script language=") + dq + QStringLiteral("JavaScript") + dq + QStringLiteral(">") + crlf;
    for (const char* line : pageScript)
        h += QLatin1String(line) + crlf;
    return h;
}

QString htmlTail() { return QStringLiteral("</body>") + crlf + QStringLiteral("</html>") + crlf; }

// Leaves the inner div, the cell, the row and the table open for the content, so htmlBlockEnd has
// to follow. The title bar passes div_ + blockId to clickAction as a bare script name, which means
// that blockId may hold only characters allowed in an identifier: "a-b" would be read as a
// subtraction.
QString htmlBlockBegin(const QString& title, const QString& blockId, bool withBr) {
    QString h = QStringLiteral("<table border='1' width='100%' cellspacing='0' cellpadding='0' "
                               "style='border-collapse: collapse' bordercolorlight='#000000'>") +
                crlf;
    h += QStringLiteral("<tr><td><div name='div_name_") + blockId + QStringLiteral("' id='div_titleID_") + blockId +
         QStringLiteral("' onClick='clickAction(div_") + blockId +
         QStringLiteral("); return false;' style='background:#C6CEFC'> <b>") + esc(title) +
         QStringLiteral("</b></div> ") + QStringLiteral("<div id='div_") + blockId +
         QStringLiteral("' style='background:#ffffff' align='center'>");
    if (withBr)
        h += QStringLiteral("<br>");
    return h;
}

// Closes the block htmlBlockBegin opened. The break here comes after the table, as a gap before
// the next block, while the one in htmlBlockBegin stands inside the body above the content.
QString htmlBlockEnd(bool withBr) {
    QString h = QStringLiteral("</div>") + crlf + QStringLiteral("</tr>") + crlf + QStringLiteral("</table>") + crlf;
    if (withBr)
        h += QStringLiteral("<br>");
    return h;
}

// The order is the one htmlForm reads by index. "save" gives a form "save" with id "saveID" and a
// button "saveOK" with id "saveOKID"; the empty caption at 9 is filled in by htmlForm.
QStringList actionFormDef(const QString& operation) {
    return {operation,
            operation + QStringLiteral("ID"),
            QString(),
            QStringLiteral("1"),
            QStringLiteral("0"),
            operation + QStringLiteral("OK"),
            QString(),
            operation + QStringLiteral("OKID"),
            QString(),
            QString(),
            QString()};
}

QString htmlForm(QStringList& formDef, const FormFields& fields, int labelPct, int tableWidthPct,
                 const QString& extraHtml, int oneFieldPerRow) {
    // Padding to eleven entries makes the fixed indexes below valid. It happens in the caller's
    // own list, which therefore comes back longer.
    while (formDef.size() < 11)
        formDef.append(QString());
    // The flags are compared as numbers, so "1.0" shows the button as well, while an empty or
    // non-numeric text reads as 0 and hides it.
    const bool showSubmit = toDouble(formDef[3]) == 1;
    const bool showReset = toDouble(formDef[4]) == 1;
    if (showSubmit && formDef[9].isEmpty())
        formDef[9] = QStringLiteral("提交");
    if (showReset && formDef[10].isEmpty())
        formDef[10] = QStringLiteral("取消");

    QString h = QStringLiteral("<form name=") + formDef[0] + QStringLiteral(" id=") + formDef[1] +
                QStringLiteral(" action=") + formDef[2] + QStringLiteral(">") + crlf;
    h += QStringLiteral("<table border='1' width='") + QString::number(tableWidthPct) +
         QStringLiteral("%' bgcolor='#FFFFFF' cellspacing='0' bordercolor='#EFEFEF'>") + crlf;
    // labelPct is shared by the two label cells of a row: 30 gives labels of 15 and controls of
    // 35, and twice 50 fills the table. Halving as a double keeps odd values exact, 25 giving 12.5
    // and 37.5. The widths stay the same with one field per row.
    const double half = labelPct / 2.0;
    const QString labelWidth = common::numberText(half);
    const QString controlWidth = common::numberText(50 - half);
    for (int i = 0; i < fields.size(); ++i) {
        const FormField& f = fields[i];
        if (isCi(f.label, "HIDDEN")) {
            h += f.control + crlf;
            continue;
        }
        // With two fields per row an even index opens the row and an odd one closes it. The index
        // also counts HIDDEN entries, although these get no cell.
        if (oneFieldPerRow != 0 || i % 2 == 0)
            h += QStringLiteral("<tr>") + crlf;
        h += QStringLiteral("<td width='") + labelWidth + QStringLiteral("%' bgcolor='#F7F7F7' align='right'>") +
             f.label + QStringLiteral("</td>") + crlf;
        h += QStringLiteral("<td width='") + controlWidth + QStringLiteral("%' align='left'>&nbsp;&nbsp;") +
             f.control + QStringLiteral("</td>") + crlf;
        if (oneFieldPerRow != 0 || i % 2 == 1)
            h += QStringLiteral("</tr>");
    }
    h += QStringLiteral("<tr>") + crlf + QStringLiteral("<td  colspan='4' align='center'>") + crlf;
    // The type is button, not submit, so the browser does not send the form by itself. The id in
    // formDef[7] is what collectClickParams can look up; as the button is an INPUT, it leads to
    // the fields of its form.
    if (showSubmit)
        h += QStringLiteral("<input type='button' value='") + esc(formDef[9]) + QStringLiteral("' name='") +
             formDef[5] + QStringLiteral("' ID=") + formDef[7] + QStringLiteral(">") + crlf;
    // Besides resetting the fields this button goes one page back in the browser's history, which
    // makes it a cancel button.
    if (showReset)
        h += QStringLiteral("&nbsp;<input type='reset' value='") + esc(formDef[10]) + QStringLiteral("' name='") +
             formDef[6] + QStringLiteral("' id='") + formDef[8] +
             QStringLiteral("' onclick='javascript:window.history.go(-1)'>") + crlf;
    // extraHtml stands below the table but still inside the form, so inputs in it are collected
    // with the other fields.
    h += QStringLiteral("</td>") + crlf + QStringLiteral("</tr>") + crlf + QStringLiteral("</table>") + crlf +
         extraHtml + QStringLiteral("</form>") + crlf;
    return h;
}

// type, name and id are written without quotes, so a blank in one of them would end the attribute
// early. The value is quoted and escaped.
QString htmlInput(const QString& type, const QString& name, const QString& id, const QString& value,
                  int size, int maxLength, int isDate, const QString& dateTarget, const QString& readOnlyAttr,
                  const QString& extraAttr) {
    QString readOnly = readOnlyAttr;
    // A non-empty readOnlyAttr also greys the field, so the caller passes the attribute alone,
    // without a colour.
    if (!readOnly.isEmpty())
        readOnly += QStringLiteral(" style='background-color: #C0C0C0'");
    QString h = QStringLiteral("<input type=") + type + QStringLiteral(" name=") + name + QStringLiteral(" ID=") + id +
                QStringLiteral(" value='") + esc(value) + QStringLiteral("' size=") + QString::number(size) +
                QStringLiteral(" maxlength=") + QString::number(maxLength) + QStringLiteral(" ") + readOnly;
    // The handler is enclosed in single quotes, hence the double quotes around visible. Initial
    // and ShowCalendar are not defined in pageScript, so a page with date fields has to bring
    // them. dateTarget is a path below document and is ignored when isDate is 0.
    if (isDate != 0)
        h += QStringLiteral(" onclick='Initial(document.") + dateTarget + QStringLiteral(");ShowCalendar(") + dq +
             QStringLiteral("visible") + dq + QStringLiteral(");' ") + extraAttr + QStringLiteral(">");
    else
        h += QStringLiteral(" ") + extraAttr + QStringLiteral(" >");
    return h;
}

// value() turns missing entries into empty texts, so a short list does not fail. The text itself
// sits at index 2, before rows and columns.
QString htmlTextarea(const QStringList& textareaDef) {
    return QStringLiteral("<textarea name=") + textareaDef.value(0) + QStringLiteral(" ID=") + textareaDef.value(1) +
           QStringLiteral(" rows=") + textareaDef.value(3) + QStringLiteral(" cols=") + textareaDef.value(4) +
           QStringLiteral(">") + esc(textareaDef.value(2)) + QStringLiteral("</textarea>");
}

QString htmlSelect(const QString& name, const SelectOptions& options, const QString& selectedValue,
                   const QString& changeFrom, const QString& changeTo, const QString& extraAttr) {
    QString h = QStringLiteral("<select  name='") + name + QStringLiteral("' ");
    // changeTo counts only together with a changeFrom. Both are paths below document, and
    // changeitem has to come from the page, as pageScript does not define it.
    if (!changeFrom.isEmpty())
        h += QStringLiteral("onchange=") + dq + QStringLiteral("javascript:changeitem(document.") + changeFrom +
             QStringLiteral(",document.") + changeTo + QStringLiteral(");") + dq + QStringLiteral("  ");
    h += extraAttr + QStringLiteral(">") + crlf;
    for (const SelectOption& o : options) {
        h += QStringLiteral("<option value='") + esc(o.value);
        // Values that differ only in case are both marked; in a single-choice list the browser
        // then shows the last one marked.
        h += o.value.compare(selectedValue, Qt::CaseInsensitive) == 0 ? QStringLiteral("' selected>")
                                                                       : QStringLiteral("'>");
        h += esc(o.text) + QStringLiteral("</option>") + crlf;
    }
    h += QStringLiteral("</select>");
    return h;
}

common::ParamPairs collectClickParams(const platform::PageSnapshot& document, const QString& elementId) {
    common::ParamPairs pairs;
    const platform::PageElement* el = document.find(elementId);
    if (!el)
        return pairs;
    // This test comes before the tag tests, so an INPUT with such an id reports itself alone
    // instead of its whole form. Name and value are joined and parsed as a query string, so a "&"
    // in the value starts a further pair.
    if (startsWithCi(el->id, "KEYUP_") || startsWithCi(el->id, "BLUR_"))
        return parseQueryString(el->name + QLatin1Char('=') + el->value);
    if (isCi(el->tagName, "INPUT")) {
        for (int i : document.formElements(el->formIndex)) {
            const platform::PageElement& f = document.elements[i];
            if (!isCi(f.tagName, "INPUT") && !isCi(f.tagName, "TEXTAREA") && !isCi(f.tagName, "SELECT"))
                continue;
            if (isCi(f.type, "BUTTON") || isCi(f.type, "RESET"))
                continue;
            // An unticked box is reported as "0" rather than left out as in an ordinary form post,
            // so a handler can tell "off" from "not on the page". A radio group with nothing
            // chosen gives no pair, and getParam then returns "".
            if (isCi(f.type, "CHECKBOX"))
                pairs.append({f.name, f.checked ? QStringLiteral("1") : QStringLiteral("0")});
            else if (isCi(f.type, "RADIO")) {
                if (f.checked)
                    pairs.append({f.name, f.value});
            } else
                pairs.append({f.name, f.value});
        }
    } else if (isCi(el->tagName, "A")) {
        // The pairs of a link stand in its value attribute; its href is not read.
        pairs = parseQueryString(el->attribute(QStringLiteral("value")));
    }
    for (qsizetype i = 0; i < pairs.size(); ++i)
        if (isCi(pairs[i].name, "SEARCH_INFO")) {
            // A SEARCH_INFO of "page---2-+-kind---3" adds (page, 2) and (kind, 3) at the end,
            // behind the fields. The dashed separators let one field carry several pairs. The loop
            // stops at once, so the appended pairs are not searched for another SEARCH_INFO.
            const common::ParamPairs more = parseDashedPairs(pairs[i].value);
            pairs.append(more);
            break;
        }
    return pairs;
}

// The snapshot is taken once, so all pairs of a click describe the same state of the page.
common::ParamPairs collectClickParams(platform::Browser* browser, const QString& elementId) {
    if (!browser)
        return {};
    return collectClickParams(browser->snapshot(), elementId);
}

QString pageFilePath() { return common::pageFilePath(true); }

// The caller has to set state().pageHtml first. Each call overwrites the same file, whichever
// window it serves. With a null browser the file is still written but nothing is loaded.
void showPage(platform::Browser* browser) {
    const QString path = pageFilePath();
    if (!common::writePageFile(path, state().pageHtml)) {
        // The file may still hold an earlier page (another child's report):
        // showing it as this one would mislead.
        if (browser)
            browser->showBlank();
        // The main window's pane is also told that it holds no page now, so its kept copy matches
        // the blank browser. Other browsers, such as a report window's, leave that copy alone.
        if (frmSJ* w = state().mainWindow; w && browser == w->WebEdit)
            w->paneShown(QString());
        platform::ui::message(QStringLiteral("页面文件无法写入，页面未能显示：") + QDir::toNativeSeparators(path));
        return;
    }
    if (browser)
        browser->navigate(path);
    // The report pane keeps the page it shows, for its exports and re-render.
    if (frmSJ* w = state().mainWindow; w && browser == w->WebEdit)
        w->paneShown(state().pageHtml);
}

}  // namespace nutrition
