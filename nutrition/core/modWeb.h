#pragma once
#include "common/querystring.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class Browser;
struct PageSnapshot;
}  // namespace platform

// nutrane's page builders, click reader and page display. Every builder
// returns text with CR LF line ends exactly as the pages need it and keeps no
// state. Texts that are data (the title, option values and texts, input
// values, the text of a text area, button captions, the print margins) are
// HTML-escaped; labels, control HTML, header and extra markup, names, ids
// and colours are written as they are handed in.
namespace nutrition {

// "<html>" .. "<body>" and the page script (clickAction, noAction, resetKJNum,
// CNumber). withDynTable adds the dyn-table.js reference, withVml the VML
// namespace, withMargins the body's margins from leftPad, rightPad and topPad;
// a non-empty headerText a header table after the body tag.
QString htmlHead(const QString& title, const QString& headerText, int widthPct, const QString& bgColor,
                 bool withDynTable, bool withVml, bool withMargins);
// "</body>" CR LF "</html>" CR LF.
QString htmlTail();

// A framed block whose title bar folds its body div_ + blockId.
QString htmlBlockBegin(const QString& title, const QString& blockId, bool withBr);
QString htmlBlockEnd(bool withBr);

// One field of a form: a label (markup; "HIDDEN" in any case writes the
// control alone) and the control's HTML.
struct FormField {
    QString label;
    QString control;
};
using FormFields = QList<FormField>;

// formDef: the eleven texts 0 name, 1 id, 2 action, 3 "1" shows the submit
// button, 4 "1" the reset button, 5 submit name, 6 reset name, 7 submit id,
// 8 reset id, 9 submit caption, 10 reset caption. A shown button with an empty
// caption gets "提交" or "取消", written back into formDef. Missing entries
// count as empty. With oneFieldPerRow 0 two fields share a row.
QString htmlForm(QStringList& formDef, const FormFields& fields, int labelPct, int tableWidthPct,
                 const QString& extraHtml, int oneFieldPerRow);

// The formDef of a page that posts operation X: name X, id X + "ID", submit
// shown as X + "OK" with id X + "OKID", no reset button, captions empty.
QStringList actionFormDef(const QString& operation);

QString htmlInput(const QString& type, const QString& name, const QString& id, const QString& value,
                  int size, int maxLength, int isDate, const QString& dateTarget, const QString& readOnlyAttr,
                  const QString& extraAttr);

// textareaDef: 0 name, 1 id, 2 the text, 3 rows, 4 columns.
QString htmlTextarea(const QStringList& textareaDef);

struct SelectOption {
    QString value;
    QString text;
};
using SelectOptions = QList<SelectOption>;

// Every option whose value equals selectedValue, ignoring case, is selected.
QString htmlSelect(const QString& name, const SelectOptions& options, const QString& selectedValue,
                   const QString& changeFrom, const QString& changeTo, const QString& extraAttr);

// The pairs of a click on the element elementId (looked up by id or name) of
// the document as it stood at the click:
// - an id beginning with "KEYUP_" or "BLUR_" (any case): the element's
//   name=value alone;
// - an input: its form's inputs, text areas and selects in document order,
//   buttons and resets left out: every check box as name and "1" or "0", a
//   radio button only when checked, anything else its name and value;
// - a link: its value attribute as a query string;
// then the pairs of the first "SEARCH_INFO" field (a dashed pair text) are
// appended. An element not found (or found twice), an input outside any form
// and any other element give no pairs.
common::ParamPairs collectClickParams(const platform::PageSnapshot& document, const QString& elementId);
common::ParamPairs collectClickParams(platform::Browser* browser, const QString& elementId);

// The one page file of the program: appFolder/appWeb/temp.htm.
QString pageFilePath();

// Writes pageHtml and CR LF to the page file (GB18030) and loads it into the
// browser. A file that cannot be written is reported and the browser left
// empty, so that no earlier page is shown as the new one.
void showPage(platform::Browser* browser);

}  // namespace nutrition
