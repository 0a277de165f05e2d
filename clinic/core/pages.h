#pragma once
#include <QString>

namespace platform {
class Browser;
}  // namespace platform

namespace clinic {

// Writes the page for the browser to its page file and loads the file: a
// browser named "webEdit" (ignoring case) gets pageHtml in appWeb/temp.htm,
// any other appWeb/temp1.htm with pageHtml1. Reports nothing.
void showPage(platform::Browser* browser);
// Shows html as pageHtml in the current page window's browser. An empty page
// (a builder that failed has reported it) leaves the shown page as it was.
void showInCurrentWindow(const QString& html);

// The dispatchers' message for an error: "发生错误！", number and description.
void showDispatchError(long number, const QString& description);

}  // namespace clinic
