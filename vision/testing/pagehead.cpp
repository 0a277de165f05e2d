/*
 * Builds the exact text of a page head as strings, so that a test can compare a produced page with
 * it character by character. The style sheet and script builders join fixed lines through one CR
 * LF joiner, and the page builder sets both around the title and the opening body tag. Nothing is
 * kept between calls.
 */
#include "vision/testing/pagehead.h"

namespace vision::testing {

// The counter is raised before the comparison, so only the last line depends on lastEnds: {"a",
// "b"} gives "a\r\nb\r\n", or "a\r\nb" with lastEnds false. An empty list gives an empty string.
QString crlfLines(std::initializer_list<const char*> lines, bool lastEnds) {
    QString s;
    int n = 0;
    for (const char* l : lines) {
        s += QString::fromUtf8(l);
        if (++n < int(lines.size()) || lastEnds)
            s += QStringLiteral("\r\n");
    }
    return s;
}

// Both arguments are inserted unchecked in the middle of a line. The colour's line is ended by the
// ";" that opens the next block, and widthPct comes without its percent sign: "98" gives "width:
// 98%;".
QString headStyleSheet(const char* widthPct, const char* bgColor) {
    return crlfLines({
               "<STYLE type=text/css>body {",
               "font-size: 11pt;宋体",
               "font-family: Tahoma,;",
               "scrollbar-base-color: &HFFC0C0;",
               "scrollbar-arrow-color: &HFFC0C0;",
           }) +
           "background-color: " + QString::fromUtf8(bgColor) +
           crlfLines({";", "}", "table,td {", "    font-size: 11pt;", "    font-family: Tahoma,宋体;", "}",
                      "table.tbody {", "    background-color: #000000;"}) +
           "    width: " + QString::fromUtf8(widthPct) + "%;\r\n" +
           crlfLines({"    border: 0px;", "}", "td.thead {", "    background-color: #CADBFF;", "    padding: 2px;", "}",
                      "td.middle {", "    background-color: #FFFBEE;", "}", "A {", "    color: #0000FF;",
                      "text-decoration: none;", "}", "A:hover {", "    color: #3F8805;", "    text-decoration: none;",
                      "}", "A.c1 {", "    color: green;", "    text-decoration: none;", "}", "A.c1:hover {",
                      "    color: red;", "    text-decoration: none;", "}", "</STYLE>"});
}

// Blanks at the ends of some lines belong to the compared text, so an editor that trims them would
// break the match. In the script, CNumber drops commas before it tests the value: "1,234" becomes
// 1234, "abc" becomes 0.
QString headScript() {
    return crlfLines({
        "<script language=\"JavaScript\">",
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
    });
}

// The order is part of the expected text: style sheet, title, end of head, body tag, then the
// script inside the body. The title goes in as given, without HTML escaping.
QString plainPageHead(const char* title, const char* widthPct, const char* bgColor) {
    return crlfLines({"<html>", "<head>", "<meta http-equiv=\"Content-Type\"content=\"text/html; charset=gb2312\">"}) +
           headStyleSheet(widthPct, bgColor) + "<title>" + QString::fromUtf8(title) + "</title>\r\n" +
           crlfLines({"</head>", "<body  topmargin='30px' leftmargin='30px' rightmargin='30px'>"}) + headScript();
}

}  // namespace vision::testing
