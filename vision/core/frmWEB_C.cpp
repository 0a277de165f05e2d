/*
 * Sets up vistrel's form of the common report window and turns clicks in its page into procedure
 * calls. showReport passes the page through the shared state to showPage, then runs the window
 * modally, so the window object can live on the stack.
 */
#include "vision/core/frmWEB_C.h"

#include "common/pages.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/settings/appfolder.h"
#include "platform/ui/ui.h"
#include "vision/core/pages.h"
#include "vision/core/state.h"

#include <QPushButton>

namespace vision {

common::frmWEB_C::Kind frmWEB_C::kind() {
    Kind k;
    k.widthTwips = 11760;
    k.heightTwips = 10950;
    k.showExcel = true;
    k.showHint = true;
    k.failureTail = QStringLiteral("IE6下载地址：") + platform::programSetting(QStringLiteral("support/browserAddress"));
    return k;
}

frmWEB_C::frmWEB_C(QWidget* parent) : common::frmWEB_C(kind(), parent) {}

void frmWEB_C::dispatch(const QString& clickObjectID) {
    try {
        // The clicked element's parameters come back as name and value pairs. An empty set ends
        // the click here, and an action other than updateSLModel, compared ignoring case, falls
        // through without effect.
        const common::ParamPairs pairs = common::collectClickParams(lastClick(), clickObjectID);
        if (pairs.isEmpty())
            return;
        // The page stays as it is after the click.
        if (common::getParam(pairs, QStringLiteral("action"), true)
                .compare(QLatin1String("updateSLModel"), Qt::CaseInsensitive) == 0)
            callProcedure(QStringLiteral("updateSLModel"),
                          {common::toInt(common::getParam(pairs, QStringLiteral("iSLModel"), true))});
    } catch (const platform::AppError&) {
        // a click on an element that is gone: nothing to do
    }
}

void showReport(const QString& html, bool showExcel, QWidget* parent) {
    if (html.isEmpty())
        return;
    frmWEB_C w(parent);
    w.cmdExcel->setVisible(showExcel);
    // showPage takes no text of its own but reads pageHtml, so this assignment has to come before
    // it.
    state().pageHtml = html;
    showPage(w.WebEdit);
    platform::ui::execDialog(w);
}

}  // namespace vision
