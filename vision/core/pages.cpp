/*
 * Binds the common page builders to vistrel's dialect and brings finished pages on screen. A page
 * travels through pageHtml in the shared state: showInCurrentWindow stores it there, and showPage
 * writes it to the page file and lets the browser load that file.
 */
#include "vision/core/pages.h"

#include "common/frmWEB_C.h"
#include "common/pages.h"
#include "platform/browser/browser.h"
#include "platform/ui/ui.h"
#include "vision/core/frmWEB.h"
#include "vision/core/state.h"

namespace vision {

QString htmlHead(const QString& title, int /*unused*/, const QString& headerText, int widthPct,
                 const QString& bgColor, bool withDynTable, bool withVml) {
    return common::htmlHead(common::PageDialect::Vision, title, headerText, widthPct, bgColor, withDynTable,
                            withVml);
}

QString htmlListTableByAction(const common::GroupHeaders& groupHeaders, const common::ColumnHeads& columnHeads,
                              common::ListRows rows, const QString& actionPrefix, bool showMore,
                              bool showEdit, bool showDelete, int widthPct, int pageCount, int nowPage,
                              int linkedRowLimit, int typeIndex, const QString& extraQuery,
                              const QString& queryName) {
    // The builder writes its defaults into the rows, its own copy here.
    return common::htmlListTableByAction(groupHeaders, columnHeads, rows, actionPrefix, showMore, showEdit,
                                         showDelete, widthPct, pageCount, nowPage, linkedRowLimit, typeIndex,
                                         extraQuery, queryName, common::PageDialect::Vision);
}

void showPage(platform::Browser* browser) {
    // The object name decides whether a browser takes part; a null pointer or another name leaves
    // the file and the window untouched.
    if (!browser || browser->objectName().compare(QLatin1String("webEdit"), Qt::CaseInsensitive) != 0)
        return;
    const QString html = state().pageHtml;
    const QString path = common::pageFilePath(true);
    // An older page in the file must not be shown as if it were this one.
    if (!common::writePageFile(path, html)) {
        platform::ui::message(QStringLiteral("无法写入文件：") + path);
        return;
    }
    // The two window types keep the page in different members, so the direct parent is tried as
    // each in turn. With any other parent the page is still loaded, but no window keeps its text.
    QWidget* owner = browser->parentWidget();
    if (auto* w = qobject_cast<frmWEB*>(owner))
        w->shownHtml = html;
    else if (auto* r = qobject_cast<common::frmWEB_C*>(owner))
        r->pageHtml = html;
    browser->navigate(path);
}

void showInCurrentWindow(const QString& html) {
    if (html.isEmpty())
        return;
    VisionState& st = state();
    // Replaced before the window is looked up, so pageHtml holds the new page even when no window
    // is found at currentWebIndex and nothing is shown.
    st.pageHtml = html;
    if (frmWEB* w = st.webForms.value(st.currentWebIndex))
        showPage(w->WebEdit);
}

}  // namespace vision
