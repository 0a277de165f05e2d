/*
 * Shows the choice of acuity notation as an HTML form and stores the chosen one in the local
 * database and in the shared state. The form's action, its hidden actionID field and the
 * registered procedure all carry the name updateSLModel, so a rename has to change them together.
 * Both routines catch AppError and report it instead of passing it on.
 */
#include "vision/screening/slmodel.h"

#include "common/errors.h"
#include "common/html.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/ui/ui.h"
#include "vision/core/pages.h"
#include "vision/core/state.h"

namespace vision {

namespace {
const QString kModule = QStringLiteral("modSheZhi");
}

QString editiSLModel() {
    try {
        QString h = vision::htmlHead(QStringLiteral("设置视力标准"), 0, QString(), 90, QStringLiteral("#ffffff"), false,
                                     false);
        h += common::htmlBlockBegin(QStringLiteral("设置视力标准"), QStringLiteral("updateSLModel"));
        // The option values are compared as text with the current slModel, so they have to be the
        // plain digits that QString::number gives.
        const common::HtmlOptions options = {
            {QStringLiteral("0"), QStringLiteral("对数值，如4.5,5.0")},
            {QStringLiteral("1"), QStringLiteral("非对数值，如1.0,1.5")},
        };
        const common::HtmlFields fields = {
            {QStringLiteral("视力标准"),
             common::htmlSelect(QStringLiteral("iSLModel"), options, QString::number(state().slModel), QString())},
            {QStringLiteral("HIDDEN"), common::htmlInput(QStringLiteral("hidden"), QStringLiteral("action"),
                                                         QStringLiteral("actionID"), QStringLiteral("updateSLModel"),
                                                         16, 16, false, QString())},
        };
        h += common::htmlForm(common::actionFormDef(QStringLiteral("updateSLModel")), fields, 20, 1);
        h += common::htmlBlockEnd();
        h += common::htmlTail();
        return h;
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("editiSLModel()"), kModule);
        return QString();
    }
}

void updateSLModel(int value) {
    VisionState& st = state();
    try {
        // The start-up takes the row whatever the case of its key, so the
        // store looks for it the same way and never adds a second one.
        st.lastSql = QStringLiteral("select sParam from appParamTab where lower(sParam)='islmodel'");
        // The recordset is shared through the state, so it is closed before this use, and again
        // once eof has answered, ahead of the write.
        st.dbRecordset.close();
        st.dbRecordset.open(st.lastSql, st.localConnection);
        const bool found = !st.dbRecordset.eof();
        st.dbRecordset.close();
        // Both statements have exactly one placeholder, the value, so the single execute below
        // serves either.
        st.lastSql = found ? QStringLiteral("update appParamTab set sParamValue=? where lower(sParam)='islmodel'")
                           : QStringLiteral("insert into appParamTab (sParam,sParamValue) values ('iSLModel',?)");
        st.localConnection.execute(st.lastSql, {QString::number(value)});
        // Reached only when the statement has succeeded, since an AppError jumps past it; the
        // state therefore does not run ahead of the database.
        st.slModel = value;
        platform::ui::message(QStringLiteral("更新成功！"));
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("updateSLModel()"), kModule);
    }
}

void registerSLModel() {
    ProcedureRegistry& p = state().procedures;
    p.add(QStringLiteral("editiSLModel"), [](const QVariantList&) { return editiSLModel(); });
    p.add(QStringLiteral("updateSLModel"), [](const QVariantList& args) {
        // QList::value gives an invalid QVariant when there is no argument, and toInt makes 0 of
        // that or of a text that is no number: the five-point notation.
        updateSLModel(args.value(0).toInt());
        return QString();
    });
}

}  // namespace vision
