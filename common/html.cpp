/*
 * Builds the outer parts of a generated page as text: the head with its style sheet and script,
 * the foldable blocks, the tail, and the escaping used for the texts put into them. The htmlHead
 * overloads all end in head(), which joins the pieces. A page is htmlHead, then for a block
 * htmlBlockBegin, its content and htmlBlockEnd, and last htmlTail. No state is shared between the
 * calls; the parts are tied by names in the text, as a block's title row calls clickAction from
 * pageScript and takes its look from classes in styleSheet.
 */
#include "common/html.h"

namespace common {

using namespace Qt::StringLiterals;

namespace {
const QString crlf = QStringLiteral("\r\n");

// Kept to ASCII because HTML looks only at ASCII letters and digits here; QChar's own letter test
// would also accept Chinese characters.
bool isAsciiAlnum(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// True when text[at] is "&" followed by letters or digits and then "=". In an
// attribute a named reference that is not ended by ";" and is followed by an
// alphanumeric or "=" is left as written, so such an "&" needs no escape.
bool startsQuerySeparator(const QString& text, qsizetype at) {
    // In "a&page=2" with at = 1, i runs from 2 to 6, finds "=" and the "&" counts as a separator.
    // In "&amp;x=1" it stops at ";", so that "&" gets escaped and the text comes back as it was
    // given.
    qsizetype i = at + 1;
    while (i < text.size() && isAsciiAlnum(text.at(i)))
        ++i;
    // The first test asks for at least one name character, so "&=" does not count. The size test
    // must come before text.at(i), as the loop may have run to the end of the text.
    return i > at + 1 && i < text.size() && text.at(i) == u'=';
}
}  // namespace

namespace {
// Appends c, escaped when it is one of < > " '; false for any other character.
bool appendEscapedMarkupChar(QString& out, QChar c) {
    // "&" is left out because the two callers treat it differently. On false nothing was appended,
    // so the caller has to add c itself.
    switch (c.unicode()) {
    case u'<': out += QLatin1String("&lt;"); return true;
    case u'>': out += QLatin1String("&gt;"); return true;
    case u'"': out += QLatin1String("&quot;"); return true;
    case u'\'': out += QLatin1String("&#39;"); return true;
    default: return false;
    }
}
}  // namespace

QString htmlEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // A single pass over the source means the "&" of a reference just written is not escaped
        // again: "a<b&c" becomes "a&lt;b&amp;c".
        if (c == u'&')
            out += QLatin1String("&amp;");
        else if (!appendEscapedMarkupChar(out, c))
            out += c;
    }
    return out;
}

QString htmlEscapeQuery(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Runs by index because startsQuerySeparator has to look ahead from the "&". In
    // "id=1&name=A&B" the first "&" stays and the second becomes "&amp;", since no "=" follows the
    // B.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'&')
            out += startsQuerySeparator(text, i) ? QLatin1String("&") : QLatin1String("&amp;");
        else if (!appendEscapedMarkupChar(out, c))
            out += c;
    }
    return out;
}

namespace {

// pageColour goes into the rule as it is, so it has to be a valid CSS colour.
QString styleSheet(int widthPct, const QString& pageColour, PageDialect dialect) {
    const bool vision = dialect == PageDialect::Vision;
    // The scrollbar colours are in the "&H" + blue, green, red notation that
    // browsers ignore, so pages keep the system's scrollbars.
    QString s;
    s += u"<STYLE type=text/css>body {"_s + crlf;
    s += (vision ? u"font-size: 11pt;宋体"_s : u"font-size: 11pt;"_s) + crlf;
    s += (vision ? u"font-family: Tahoma,;"_s : u"font-family: Tahoma,宋体;"_s) + crlf;
    s += u"scrollbar-base-color: &HFFC0C0;"_s + crlf;
    s += u"scrollbar-arrow-color: &HFFC0C0;"_s + crlf;
    s += u"background-color: "_s + pageColour + u";"_s + crlf;
    s += u"}"_s + crlf;
    s += u"table,td {"_s + crlf;
    s += u"    font-size: 11pt;"_s + crlf;
    s += u"    font-family: Tahoma,宋体;"_s + crlf;
    s += u"}"_s + crlf;
    // An author rule beats the width attribute of the block tables, so every
    // block on the page is exactly this wide.
    s += u"table.tbody {"_s + crlf;
    // With no border, the black table background shows through the 1 pixel cell spacing set by
    // htmlBlockBegin and so draws the lines around the coloured cells.
    s += u"    background-color: #000000;"_s + crlf;
    s += u"    width: "_s + QString::number(widthPct) + u"%;"_s + crlf;
    s += u"    border: 0px;"_s + crlf;
    s += u"}"_s + crlf;
    s += u"td.thead {"_s + crlf;
    s += (vision ? u"    background-color: #CADBFF;"_s : u"    background-color: #BCFF79;"_s) + crlf;
    s += u"    padding: 2px;"_s + crlf;
    s += u"}"_s + crlf;
    s += u"td.middle {"_s + crlf;
    s += u"    background-color: #FFFBEE;"_s + crlf;
    s += u"}"_s + crlf;
    s += u"A {"_s + crlf;
    s += u"    color: #0000FF;"_s + crlf;
    s += u"text-decoration: none;"_s + crlf;
    s += u"}"_s + crlf;
    s += u"A:hover {"_s + crlf;
    s += u"    color: #3F8805;"_s + crlf;
    s += u"    text-decoration: none;"_s + crlf;
    s += u"}"_s + crlf;
    s += u"A.c1 {"_s + crlf;
    s += u"    color: green;"_s + crlf;
    s += u"    text-decoration: none;"_s + crlf;
    s += u"}"_s + crlf;
    // "A.c1" weighs as much as "A:hover" and stands later, so without this rule a c1 link would
    // stay green under the mouse.
    s += u"A.c1:hover {"_s + crlf;
    s += u"    color: red;"_s + crlf;
    s += u"    text-decoration: none;"_s + crlf;
    s += u"}"_s + crlf;
    s += u"</STYLE>"_s + crlf;
    return s;
}

// clickAction passes its argument through eval, which hands back anything but a string unchanged,
// so it takes the element itself as well as a text naming it. CNumber drops thousands commas,
// making "1,234" 1234, and gives 0 for what is not a number.
QString pageScript(PageDialect dialect) {
    static const char16_t* const lines[] = {
        u"<script language=\"JavaScript\">",
        u"<!-- ",
        u"function clickAction(selDiv){",
        u"    sDiv= eval(selDiv);",
        u"    if (sDiv.style.display == \"none\") {",
        u"        sDiv.style.display = \"block\";",
        u"    }else{",
        u"        sDiv.style.display = \"none\";",
        u"    }",
        u"}",
        u"function noAction(){",
        u"}",
        u"",
        u"function resetKJNum(s){ ",
        u"    return (''+s).replace(/,/g,''); ",
        u"} ",
        u"function CNumber(var1){",
        u"var1=resetKJNum(var1);",
        u"if (isNaN(var1)){",
        u"    return 0;",
        u"}else{",
        u"    return Number(var1);",
        u"}",
        u"}",
        u"//-->",
        u"</script>",
    };
    QString s;
    for (const char16_t* line : lines) {
        // vistrel's script has no empty line between its functions.
        if (dialect == PageDialect::Vision && !*line)
            continue;
        s += QString::fromUtf16(line) + crlf;
    }
    return s;
}

QString headerBar(const QString& headerText) {
    QString s;
    s += u"<table class='tbody' bgcolor='#ffffff' width='100%' cellspacing='0' align='center' "
         u"cellPadding='0' height='25'>"_s + crlf;
    s += u"<tr><td class='right' height=''  bgcolor='#ffffff'>"_s + htmlEscape(headerText) + crlf;
    s += u"</td></tr>"_s + crlf;
    s += u"</table>";
    return s;
}

QString head(PageDialect dialect, const QString& title, const QString& headerText, int widthPct,
             const QString& pageColour, bool withDynTable, bool withVml) {
    const bool vision = dialect == PageDialect::Vision;
    QString s;
    // The doubled backslash leaves one in the page. CSS needs it there, as a bare colon would
    // start a pseudo-class instead of belonging to the element name.
    if (vision && withVml)
        s += u"<html  xmlns:v='urn:schemas-microsoft-com:vml'>"_s + crlf + u"<STYLE>"_s + crlf +
             u"v\\:* { Behavior: url(#default#VML) }"_s + crlf + u"</STYLE>"_s + crlf;
    else
        s += u"<html>"_s + crlf;
    s += u"<head>"_s + crlf;
    // The charset stands ahead of the style sheet and the title, which can hold Chinese text, so
    // the browser knows the encoding before it reads them.
    s += vision ? u"<meta http-equiv=\"Content-Type\"content=\"text/html; charset=gb2312\">"_s + crlf
                : u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"_s + crlf;
    if (vision && withDynTable)
        s += u"<SCRIPT language=JavaScript src='dyn-table.js'></SCRIPT>"_s + crlf;
    s += styleSheet(widthPct, pageColour, dialect);
    s += u"<title>"_s + htmlEscape(title) + u"</title>"_s + crlf;
    s += u"</head>"_s + crlf;
    s += vision ? u"<body  topmargin='30px' leftmargin='30px' rightmargin='30px'>"_s + crlf : u"<body>"_s + crlf;
    // The bar is visible content, so it follows the body tag written just above.
    if (!headerText.isEmpty())
        s += headerBar(headerText);
    s += pageScript(dialect);
    return s;
}

}  // namespace

QString htmlHead(const QString& title, int widthPct, const QString& pageColour) {
    return head(PageDialect::Clinic, title, {}, widthPct, pageColour, false, false);
}

// A plain char literal as second argument picks this overload, since pointer to bool is a built-in
// conversion and ranks above one to QString. The page is the same, as both overloads drop that
// argument.
QString htmlHead(const QString& title, bool /*unused*/, const QString& headerText, int widthPct,
                 const QString& pageColour, bool /*withDynTable*/, bool /*withVml*/) {
    return head(PageDialect::Clinic, title, headerText, widthPct, pageColour, false, false);
}

QString htmlHead(const QString& title, const QString& /*unused*/, const QString& headerText,
                 int widthPct, const QString& pageColour, bool /*withDynTable*/, bool /*withVml*/) {
    return head(PageDialect::Clinic, title, headerText, widthPct, pageColour, false, false);
}

// The one overload that can reach PageDialect::Vision and pass the two flags on.
QString htmlHead(PageDialect dialect, const QString& title, const QString& headerText, int widthPct,
                 const QString& pageColour, bool withDynTable, bool withVml) {
    return head(dialect, title, headerText, widthPct, pageColour, withDynTable, withVml);
}

// The script stands at the end of the body, when the elements above it exist. offsetTop counts
// from the offsetParent, so the parent's own offset is added to it.
QString htmlTail() {
    // document.focusObj is set only by pages that want to scroll to an
    // element; elsewhere the lookup throws and is caught.
    return u"<script language=javascript>   try{window.scrollTo(0,document.focusObj.offsetTop+"
           u"document.focusObj.offsetParent.offsetTop);}catch(e){}</script></body>"_s +
           crlf + u"</html>"_s + crlf;
}

// Leaves the table, row, cell and div open for the content, so htmlBlockEnd has to follow.
// Browsers offer an element with an id as a global variable, and the click relies on that: blockId
// "list" gives div_list, while "a-b" would be read as a subtraction. title is escaped, blockId is
// not.
QString htmlBlockBegin(const QString& title, const QString& blockId) {
    QString s;
    s += u"<table class='tbody'  width='100%' cellspacing='1' align='center' cellPadding='0'>"_s +
         crlf;
    // The body is passed to clickAction by its id as a bare name; returning
    // false keeps the click from going further.
    s += u"<tr onClick=\"clickAction(div_"_s + blockId + u"); return false;\"><td class='thead'>"_s +
         htmlEscape(title) + u"</td></tr>"_s + crlf;
    s += u"<tr><td class='middle'>"_s + crlf;
    // No display style is set, so the block starts unfolded and the first click takes
    // clickAction's else branch, which hides it.
    s += u"<div id='div_"_s + blockId + u"' align='center'><br>"_s + crlf;
    return s;
}

QString htmlBlockEnd() {
    // The middle cell gets no end tag of its own; the row's end closes it, as HTML allows.
    return u"<br></div>"_s + crlf + u"</tr>"_s + crlf + u"</table>"_s + crlf;
}

}  // namespace common
