#pragma once
#include "common/querystring.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Builders of the generated pages. Every one returns text and keeps no state;
// every line it writes ends with CR LF. The page is declared gb2312 and written
// to its file elsewhere.
//
// What is escaped: text that may come from the database, a file or the user
// (titles, input and textarea values, option values and texts, list cells and
// record ids, info-table values) is escaped here, so callers pass it as it is
// stored. What a builder is handed as markup (labels and control HTML of forms,
// extra attributes, column and group headings, cells marked as markup) and
// identifiers the page protocol relies on (names, ids, block ids, colours)
// stay as they are.
namespace common {

// The text with & < > " ' written as character references: safe as element
// text and inside a single- or double-quoted attribute; the browser shows it,
// and a form sends it back, unchanged.
QString htmlEscape(const QString& text);

// A pageQueryString, whole or in pieces, for a single-quoted attribute such as
// a link's value or id: "'", '"', "<" and ">" become references, and so does
// every "&" except one that starts a "&name=" separator (letters and digits,
// then "="), which the browser never reads as a reference there. Ordinary
// query strings therefore stay exactly as written, and what the page hands
// back is the text given here.
QString htmlEscapeQuery(const QString& text);

// ---- Page head, tail and blocks ------------------------------------------

// The two page styles of the suite: the clinic programs' and vistrel's. In
// vistrel's the head's header cells are #CADBFF, the body has 30px margins,
// the script reference and the VML namespace are written when asked, and a
// list table has a group-header row only when it has group headers.
enum class PageDialect { Clinic, Vision };

// The start of a page: head with the style sheet (block tables `widthPct`
// per cent wide, page background `pageColour`), the title, "<body>" and the
// page script with clickAction, noAction, resetKJNum and CNumber.
QString htmlHead(const QString& title, int widthPct, const QString& pageColour);

// The same in the longer argument orders some callers use (the second
// argument a flag or a text). A non-empty headerText adds a header bar after
// the body tag. The second argument and the two flags have no effect:
// generated pages load no script file and declare no VML namespace.
QString htmlHead(const QString& title, bool unused, const QString& headerText, int widthPct,
                 const QString& pageColour, bool withDynTable, bool withVml);
QString htmlHead(const QString& title, const QString& unused, const QString& headerText,
                 int widthPct, const QString& pageColour, bool withDynTable, bool withVml);

// The head of a dialect; the clinic's ignores the two flags.
QString htmlHead(PageDialect dialect, const QString& title, const QString& headerText, int widthPct,
                 const QString& pageColour, bool withDynTable, bool withVml);

// Scrolls to document.focusObj when the page set one, then ends the page.
QString htmlTail();

// A framed block whose title row folds and unfolds its body. blockId is an
// identifier (letters, digits, underscores), unique on the page.
QString htmlBlockBegin(const QString& title, const QString& blockId);
// Ends the block begun last (blocks do not nest).
QString htmlBlockEnd();

// ---- Forms and inputs ---------------------------------------------------

// A form's names and buttons. The form has no submit control: its button is
// an input of type button that the host binds by id and answers by reading
// the form's fields.
struct HtmlFormDef {
    QString name;
    QString id;
    QString action;  // the form's action attribute; pages leave it empty
    bool showSubmit = true;
    bool showReset = false;  // a reset input that goes one page back
    QString submitName;
    QString resetName;
    QString submitId;
    QString resetId;
    QString submitCaption;  // "" writes "提交"
    QString resetCaption;   // "" writes "取消"

    // From the eleven texts of the longer form: 0 name, 1 id, 2 action,
    // 3 "1" to show the submit button, 4 "1" to show the reset button, 5 submit
    // name, 6 reset name, 7 submit id, 8 reset id, 9 submit caption, 10 reset
    // caption. Entries 3 and 4 are read with toInt; missing entries are empty.
    static HtmlFormDef fromArray(const QStringList& formDef);
};

// The usual definition of a form posting `name`: id name + "ID", button
// name + "OK" with id name + "OKID", no reset button.
HtmlFormDef actionFormDef(const QString& name, const QString& caption = {});

// One field of a form or info table. A label "HIDDEN" (any case) marks a
// field without a row of its own. In htmlForm both texts are markup; in
// htmlInfoTable the label is markup and `control` is the value text shown,
// which is escaped.
struct HtmlField {
    QString label;
    QString control;
};
using HtmlFields = QList<HtmlField>;

// A form of label/control rows: layout 1 one field a row (table 80% wide),
// any other layout two fields a row (98%), label column labelWidthPct per
// cent of the table (half of it per pair in two columns). Hidden fields are
// written alone at their place. The last row holds the button(s).
QString htmlForm(const HtmlFormDef& def, const HtmlFields& fields, int labelWidthPct, int layout);
// The longer argument order: inputWidthPct has no effect; a non-empty
// extraHtml (markup) gets a row of its own after the button row.
QString htmlForm(const HtmlFormDef& def, const HtmlFields& fields, int labelWidthPct,
                 int inputWidthPct, const QString& extraHtml, int layout);

// The rows of htmlForm without form and button, to show values (98% wide):
// layout 1 one pair a row, any other layout two. Hidden fields are skipped.
QString htmlInfoTable(const HtmlFields& fields, int labelWidthPct, int layout);

// One input: type "text" or "hidden", name and id unquoted, the value
// (escaped) in single quotes; size and maxLength 0 give 16 and 50; readOnly
// adds readonly and a grey background; extraAttr is markup put into the tag.
QString htmlInput(const QString& type, const QString& name, const QString& id,
                  const QString& value, int size, int maxLength, bool readOnly,
                  const QString& extraAttr);
// The longer argument order: isDate adds an onclick that opens the page
// calendar for dateTarget (scripts Initial and ShowCalendar, which the page
// must bring itself).
QString htmlInput(const QString& type, const QString& name, const QString& id,
                  const QString& value, int size, int maxLength, bool isDate,
                  const QString& dateTarget, bool readOnly, const QString& extraAttr);

// One textarea with the text (escaped); rows and cols 0 give 6 and 50.
QString htmlTextarea(const QString& name, const QString& id, const QString& text, int rows,
                     int cols);

struct HtmlOption {
    QString value;
    QString text;
};
using HtmlOptions = QList<HtmlOption>;

// A select with a name and no id; every option whose value equals
// selectedValue ignoring case is marked selected. Values and texts are
// escaped; extraAttr is markup put into the tag.
QString htmlSelect(const QString& name, const HtmlOptions& options, const QString& selectedValue,
                   const QString& extraAttr);
// The longer argument order: a non-empty changeFrom adds an onchange calling
// changeitem(document.changeFrom, document.changeTo), a script the page must
// bring itself.
QString htmlSelect(const QString& name, const HtmlOptions& options, const QString& selectedValue,
                   const QString& changeFrom, const QString& changeTo, const QString& extraAttr);

// ---- List tables with pager ---------------------------------------------

// One group heading: the row is written only when the first entry's key is
// not empty. Empty spans count "1". text is markup.
struct GroupHeader {
    QString key;
    QString text;
    QString colSpan;
    QString rowSpan;
};
// An empty list (or a first key that is empty) means no group-heading row:
// that is the value `noGroupHeaders` stands for.
using GroupHeaders = QList<GroupHeader>;

// The headings of the shown columns, in order (markup).
using ColumnHeads = QStringList;

// One cell of a record, fields 0..3 as the list's arrays number them:
// 0 column span, 1 row span (empty counts "1"; "0" leaves the cell out),
// 2 content, 3 lock mark ("-1" in any shown cell: the record gets no links).
// Content is text and escaped unless isHtml is set; empty content shows as
// "&nbsp;". In the last cell of a record field 2 is the record's id, which
// goes into the record's links (through htmlEscapeQuery) and is not shown.
struct ListCell {
    QString colSpan;
    QString rowSpan;
    QString content;
    QString lock;
    bool isHtml = false;

    static ListCell text(const QString& content) { return {{}, {}, content, {}, false}; }
    static ListCell html(const QString& content) { return {{}, {}, content, {}, true}; }

    // Field 0..3 as above; any other index throws AppError(errSubscript).
    QString& operator[](int field);
    const QString& operator[](int field) const;
};
using ListRow = QList<ListCell>;  // the shown cells, then the id cell
using ListRows = QList<ListRow>;

// The list table with links carrying action=actionPrefix + "More", "Edit" or
// "Delete" and the record's id, and a pager of actionPrefix + "TurnPage"
// links when pageCount is not 0. widthPct -1 gives 96%. With a pager only the
// first pageSize linked records get links. extraQuery (without a leading "&")
// goes into every pager link with each "page" in it (any case) made
// "pageSearch". Pending window events run once for every record.
// The defaults go back into the caller's arrays: "1" for the empty spans of a
// written group-heading row and of every record's shown cells, "&nbsp;" (as
// markup) for the empty contents of the records written. A const
// group-headings array (noGroupHeaders) is left as it is.
QString htmlListTableByAction(GroupHeaders& groupHeaders, const ColumnHeads& columnHeads, ListRows& rowCells,
                              const QString& actionPrefix, bool showMore, bool showEdit, bool showDelete,
                              int widthPct, int pageCount, int nowPage, int pageSize, int typeIndex,
                              const QString& extraQuery, const QString& queryName,
                              PageDialect dialect = PageDialect::Clinic);
QString htmlListTableByAction(const GroupHeaders& groupHeaders, const ColumnHeads& columnHeads,
                              ListRows& rowCells, const QString& actionPrefix, bool showMore, bool showEdit,
                              bool showDelete, int widthPct, int pageCount, int nowPage, int pageSize,
                              int typeIndex, const QString& extraQuery, const QString& queryName,
                              PageDialect dialect = PageDialect::Clinic);

// The current page window's pairs (webFormParams at currentWebIndex), asked
// for at the moment they are read.
using WindowParamsSource = std::function<const ParamPairs&()>;

// The list table whose links name methods. The window's pairs are read by
// their first pair: nowPage, allPageNum (0: no pager), onePageNum (toInt
// each) and showMore, showEdit, showDelete ("0" hides that link) once at the
// start; moreMethodName, editMethodName and deleteMethodName again for every
// link, from the window current then; listMethodName for the pager links.
// Empty pairs fail as a look-up in them does (out of range). widthPct -1
// gives 96%, any other value goes into the width attribute as it is. The
// arrays get their defaults as with htmlListTableByAction.
QString htmlListTableByMethod(GroupHeaders& groupHeaders, const ColumnHeads& columnHeads, ListRows& rowCells,
                              int widthPct, const WindowParamsSource& windowParams);
QString htmlListTableByMethod(const GroupHeaders& groupHeaders, const ColumnHeads& columnHeads,
                              ListRows& rowCells, int widthPct, const WindowParamsSource& windowParams);
// The same on one fixed array of pairs.
QString htmlListTableByMethod(const GroupHeaders& groupHeaders, const ColumnHeads& columnHeads,
                              ListRows& rowCells, int widthPct, const ParamPairs& windowParams);
// The same appended to out, which then grows once for the pager rather than
// copying a large table into the page.
void appendListTableByMethod(QString& out, GroupHeaders& groupHeaders, const ColumnHeads& columnHeads,
                             ListRows& rowCells, int widthPct, const WindowParamsSource& windowParams);
void appendListTableByMethod(QString& out, const GroupHeaders& groupHeaders, const ColumnHeads& columnHeads,
                             ListRows& rowCells, int widthPct, const WindowParamsSource& windowParams);

}  // namespace common
