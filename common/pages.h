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

// What every program's page windows share: the page files, the binding of a
// finished page's buttons and links to a window's dispatcher, and the pairs
// of a click.
namespace common {

class clsForward;

// The page files of the install folder: appWeb/temp.htm for a window's main
// browser, appWeb/temp1.htm for a second one.
QString pageFilePath(bool mainBrowser);
// Writes html and CR LF in GB18030 (the pages' gb2312 label); false when the
// file could not be written whole.
bool writePageFile(const QString& path, const QString& html);

// The pairs of a click: a link's query string, or the fields of the clicked
// button's form as the page held them at click time. Throws AppError when no
// element or several have the id, or the clicked input belongs to no form.
ParamPairs collectClickParams(const platform::PageClick& click, const QString& elementId);

// Binds a finished document's action buttons and links to click forwarders
// that call host's dispatcher by name: input buttons with an id that does not
// begin with "NOACTION", links with an id whose name is not "NONAME". A body
// of only "true" or "false" loads the page file again. A failing lookup ends
// the binding; what was bound stays bound.
void bindPageElements(platform::Browser* browser, QObject* host, const char* method,
                      QList<clsForward*>& forwarders, QStringList& boundIds);

}  // namespace common
