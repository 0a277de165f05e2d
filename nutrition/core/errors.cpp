#include "nutrition/core/errors.h"

#include "common/errors.h"
#include "common/frmErr.h"
#include "nutrition/core/state.h"
#include "platform/base/apperror.h"
#include "platform/ui/ui.h"

namespace nutrition {

void reportError(const QString& description, const QString& source, const QString& procName,
                 const QString& moduleName, int showForm) {
    Q_UNUSED(source);  // every handler passes it; the report does not show it
    AppState& st = state();
    try {
        if (showForm == showErrorWindow) {
            common::frmErr w(nullptr, common::frmErr::Repair::NotOffered);
            w.setReport(common::errorReportText(moduleName, procName, description, st.lastSql, false));
            platform::ui::execDialog(w);
        } else {
            platform::ui::message(description);
        }
        st.closeRecordsets();
    } catch (const platform::ui::ProgramEnded&) {
        throw;
    } catch (...) {
        // The reporter has no one to report its own failure to.
    }
}

void reportError(const platform::AppError& e, const QString& procName, const QString& moduleName, int showForm) {
    if (showForm == showErrorWindow && (common::isFileInUse(e) || common::isConnectionGone(e))) {
        // The windows that every program shows for a file held open and for
        // a server gone.
        try {
            common::reportError(e, procName, moduleName);
        } catch (const platform::ui::ProgramEnded&) {
            throw;
        } catch (...) {
        }
        return;
    }
    reportError(e.description(), e.source(), procName, moduleName, showForm);
}

}  // namespace nutrition
