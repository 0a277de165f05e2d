#pragma once
#include "common/querystring.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace platform {
class Browser;
struct PageClick;
}  // namespace platform

namespace common {
class clsForward;
}

namespace clinic {

// Writes the page for the browser to its page file and loads the file: a
// browser named "webEdit" (ignoring case) gets pageHtml in appWeb/temp.htm,
// any other appWeb/temp1.htm with pageHtml1. Reports nothing.
void showPage(platform::Browser* browser);
// Shows html as pageHtml in the current page window's browser. An empty page
// (a builder that failed has reported it) leaves the shown page as it was.
void showInCurrentWindow(const QString& html);

// The page files, GB18030 under the pages' gb2312 label, the text and CR LF.
QString pageFilePath(bool mainBrowser);
bool writePageFile(const QString& path, const QString& html);

// The pairs of a click: a link's query string, or the fields of the clicked
// button's form as the page held them at click time. Throws AppError when no
// element or several have the id, or the clicked input belongs to no form.
common::ParamPairs collectClickParams(const platform::PageClick& click, const QString& elementId);

// Binds a finished document's action buttons and links to click forwarders
// that call host's dispatcher by name: input buttons with an id that does not
// begin with "NOACTION", links with an id whose name is not "NONAME". A body
// of only "true" or "false" loads the page file again. A failing lookup ends
// the binding; what was bound stays bound.
void bindPageElements(platform::Browser* browser, QObject* host, const char* method,
                      QList<common::clsForward*>& forwarders, QStringList& boundIds);

// The dispatchers' message for an error: "发生错误！", number and description.
void showDispatchError(long number, const QString& description);

}  // namespace clinic
