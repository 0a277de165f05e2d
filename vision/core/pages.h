#pragma once
#include "common/html.h"

#include <QString>

namespace platform {
class Browser;
}

// vistrel's page builders where they differ from the clinic programs', and
// the display of a page. The other builders (blocks, forms, inputs, selects,
// the tail) are common's.
namespace vision {

// The start of every page: the VML namespace when withVml, the gb2312
// content type, the dyn-table.js reference when withDynTable, the style
// sheet (header cells #CADBFF, list tables widthPct per cent wide, the page
// background bgColor), the title, the body with 30px margins, a header bar
// when headerText is not empty, and the page script. The second argument is
// not read. Texts from data (title, header) are escaped.
QString htmlHead(const QString& title, int unused, const QString& headerText, int widthPct, const QString& bgColor,
                 bool withDynTable, bool withVml);

// The list table of vistrel: as common's, but with a group-header row only
// when the first group header's key is set (its last header left out when no
// link shows) and a title cell only for the columns with a title. The rows
// are taken by value: the caller's arrays keep their contents, and a caller
// that moves them in spares the copy.
QString htmlListTableByAction(const common::GroupHeaders& groupHeaders, const common::ColumnHeads& columnHeads,
                              common::ListRows rows, const QString& actionPrefix, bool showMore,
                              bool showEdit, bool showDelete, int widthPct, int pageCount, int nowPage,
                              int linkedRowLimit, int typeIndex, const QString& extraQuery,
                              const QString& queryName);

// Shows pageHtml in a browser named "webEdit" (ignoring case): writes the
// page file appWeb/temp.htm and loads it; the window of the browser keeps the
// page for its Excel export. A page file that cannot be written is told, and
// the browser keeps what it shows. Any other browser: nothing.
void showPage(platform::Browser* browser);

// html as pageHtml in the browser of the page window at currentWebIndex; an
// empty page changes nothing.
void showInCurrentWindow(const QString& html);

}  // namespace vision
