#include "clinic/core/pages.h"

#include "clinic/core/frmWEB.h"
#include "clinic/core/state.h"
#include "common/pages.h"
#include "platform/browser/browser.h"
#include "platform/ui/ui.h"

namespace clinic {

void showPage(platform::Browser* browser) {
    if (!browser)
        return;
    const bool main = browser->objectName().compare(QLatin1String("webEdit"), Qt::CaseInsensitive) == 0;
    const QString path = common::pageFilePath(main);
    // A file that cannot be written leaves the previous page in it, which the
    // browser then shows: nothing is reported.
    common::writePageFile(path, main ? state().pageHtml : state().pageHtml1);
    browser->navigate(path);
}

void showInCurrentWindow(const QString& html) {
    if (html.isEmpty())
        return;
    AppState& st = state();
    st.pageHtml = html;
    if (frmWEB* w = st.webForms.value(st.currentWebIndex))
        showPage(w->WebEdit);
}

void showDispatchError(long number, const QString& description) {
    platform::ui::message(QStringLiteral("发生错误！") + QString::number(number) + description);
    state().closeRecordsets();
}

}  // namespace clinic
