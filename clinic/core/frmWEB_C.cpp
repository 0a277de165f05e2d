/*
 * Shows a finished report page in a modal window and answers the picker links clicked on such a
 * page. showReport puts the text into state().pageHtml, has showPage load it and then runs the
 * dialog. A click reaches dispatch, which reads the action from the click's pairs, writes the
 * chosen values into the page window that currentWebIndex names, and closes the dialog with
 * accept().
 */
#include "clinic/core/frmWEB_C.h"

#include "clinic/core/frmWEB.h"
#include "clinic/core/pages.h"
#include "clinic/core/state.h"
#include "common/pages.h"
#include "platform/base/apperror.h"
#include "platform/browser/browser.h"
#include "platform/ui/ui.h"

namespace clinic {

namespace {
// The name is read as Latin-1 and compared ignoring case, so "SELUSER" matches "selUser"; b must
// not hold Chinese text.
bool eq(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }
}  // namespace

common::frmWEB_C::Kind frmWEB_C::kind() {
    Kind k;
    // Sizes are in twips, 1440 to the inch: at 96 dpi (15 twips a pixel) 12495 by 10950 gives 833
    // by 730 pixels.
    k.widthTwips = 12495;
    k.heightTwips = 10950;
    k.showExcel = false;
    k.showHint = false;
    return k;
}

// kind() has to stay static, because it runs here before the base class is constructed.
frmWEB_C::frmWEB_C(QWidget* parent) : common::frmWEB_C(kind(), parent) {}

void frmWEB_C::showReport(const QString& html, QWidget* parent) {
    if (html.isEmpty())
        return;
    frmWEB_C w(parent);
    // Set before showPage, which takes no text itself but reads it from the shared state. The
    // previous pageHtml is overwritten and does not come back when the dialog closes.
    state().pageHtml = html;
    showPage(w.WebEdit);
    platform::ui::execDialog(w);
}

void frmWEB_C::dispatch(const QString& clickObjectID) {
    AppState& st = state();
    try {
        const common::ParamPairs pairs = common::collectClickParams(lastClick(), clickObjectID);
        const QString action = common::getParam(pairs, QStringLiteral("action"), true);
        const QString fieldName = common::getParam(pairs, QStringLiteral("fieldName"), true);
        frmWEB* current = st.webForms.value(st.currentWebIndex);
        if (eq(action, "selUser")) {
            // Without a fieldName nothing is written and the window just closes. With one, a
            // missing page window or a refused value returns early and leaves the dialog open:
            // fieldName=f1 and username=Li puts Li into f1, then accepts.
            if (!fieldName.isEmpty()) {
                if (!current ||
                    !current->WebEdit->setElementValue(fieldName, common::getParam(pairs, QStringLiteral("username"), true)))
                    return;
            }
            accept();
        } else if (eq(action, "selYPSNO")) {
            // fieldName only decides whether values are written; the targets are the fixed
            // elements sNo, sName and sCompany.
            if (!fieldName.isEmpty()) {
                const QString sNo = common::getParam(pairs, QStringLiteral("sNo"), true);
                if (!current || !current->WebEdit->setElementValue(QStringLiteral("sNo"), sNo))
                    return;
                st.lastSql = QStringLiteral(
                    "select sNo,sName,sCompany from jk_ypgl where sNo=? group by sNo order by sNo asc");
                st.dbRecordset.close();
                st.dbRecordset.open(st.lastSql, st.dbConnection, {sNo});
                // When no row has this number, sName and sCompany keep what the page held, and the
                // dialog still closes with sNo written.
                if (!st.dbRecordset.eof()) {
                    current->WebEdit->setElementValue(QStringLiteral("sName"),
                                                      st.dbRecordset.field(QStringLiteral("sName")).toString());
                    current->WebEdit->setElementValue(QStringLiteral("sCompany"),
                                                      st.dbRecordset.field(QStringLiteral("sCompany")).toString());
                }
                st.dbRecordset.close();
            }
            accept();
        }
    } catch (const platform::AppError&) {
        // the action ends where it failed; the window stays open
        st.dbRecordset.close();
    }
}

}  // namespace clinic
