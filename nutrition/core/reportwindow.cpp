/*
 * Shows a report page in a dialog and passes clicks on it to the registered report actions.
 * openReportWindow marks the window with comeFrom, loads the page and runs the dialog. dispatch
 * turns a click into pairs, looks up the handler by their "action" value in state().reportActions
 * and gives it the window, the pairs and a record id.
 */
#include "nutrition/core/reportwindow.h"

#include "nutrition/core/errors.h"
#include "nutrition/core/frmSJ.h"
#include "nutrition/core/modPub.h"
#include "nutrition/core/modWeb.h"
#include "nutrition/core/state.h"
#include "platform/base/apperror.h"
#include "platform/settings/appfolder.h"
#include "platform/ui/ui.h"

#include <QTimer>

namespace nutrition {

namespace {

bool is(const QString& text, const char* word) { return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; }

common::frmWEB_C::Kind nutraneKind() {
    common::frmWEB_C::Kind kind;
    kind.failureTail = platform::programSetting(QStringLiteral("support/browserDownload"));
    return kind;
}

}  // namespace

frmWEB_C::frmWEB_C(QWidget* parent) : common::frmWEB_C(nutraneKind(), parent) {}

// The shared state has to be set before showPage, which reads the page from there. The window's
// own copy survives when another page replaces the shared one.
void frmWEB_C::showPageHere(const QString& html) {
    state().pageHtml = html;
    pageHtml = html;
    showPage(WebEdit);
}

// The zero timer lets the running click handler return before the dialog closes; with this as
// context, it is dropped if the window is destroyed first.
void frmWEB_C::closeQueued() { QTimer::singleShot(0, this, [this] { accept(); }); }

void frmWEB_C::dispatch(const QString& clickObjectID) {
    try {
        const common::ParamPairs pairs = collectClickParams(WebEdit, clickObjectID);
        const QString action = getParam(pairs, QStringLiteral("action"));
        if (!is(comeFrom, "yy_sw") || is(action, "foodEdit"))
            return;
        const ReportActionHandler* handler = state().reportActions.find(action);
        if (!handler || action.isEmpty())
            return;
        // addFood passes -1 and updateFood its "id", 0 if that is missing; other actions get 0 and
        // read the pairs themselves.
        int recordId = 0;
        if (is(action, "addFood"))
            recordId = -1;
        else if (is(action, "updateFood"))
            recordId = toInt(getParam(pairs, QStringLiteral("id")));
        (*handler)(ReportAction{*this, pairs, recordId});
    } catch (const platform::AppError& e) {
        // The operations report their own failures; what reaches here (an id
        // too large for a number) must not leave the click's handler.
        reportError(e, QStringLiteral("Some_Procedure_c()"), QStringLiteral("frmWEB_C"));
    }
}

void openReportWindow(const QString& page) {
    if (page.isEmpty())
        return;
    frmWEB_C w(state().mainWindow.data());
    w.comeFrom = QStringLiteral("yy_sw");
    w.showPageHere(page);
    platform::ui::execDialog(w);
}

}  // namespace nutrition
