/*
 * Opens the check-up window and registers the two entries through which the rest of the program
 * reaches this code. The window's old values are filled in first, from the caller's child block or
 * the register, then Form_Load runs, and the modal loop comes last.
 */
#include "clinic/checkup/checkupentry.h"

#include "clinic/checkup/frmSJ.h"
#include "common/childrecords/journal.h"
#include "clinic/core/state.h"
#include "common/errors.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/ui/ui.h"

#include <QApplication>

namespace clinic {

// With an empty sOldNo the child and the date are ignored and the window keeps its own defaults.
void openCheckupEntry(const QString& sOldNo, const QDate& dOldCheckDate, const std::optional<CheckupChild>& child) {
    frmSJ w(QApplication::activeWindow());
    w.sOldNo = sOldNo;
    if (!sOldNo.isEmpty() && child) {
        w.sOldName = child->name;
        w.iOldSex = child->sex == 1 ? 1 : 0;
        w.dOldBirthday = child->birthday;
        w.dOldCheckDate = dOldCheckDate;
    } else if (!sOldNo.isEmpty()) {
        // The child block of a stored check-up comes from the register.
        auto& st = state();
        // A failed read is reported but does not stop the opening: the window still comes up with
        // the card number and date.
        try {
            platform::Recordset rs;
            st.lastSql = QStringLiteral("SELECT sName, iSex, dBirthday FROM childsjtab WHERE sNo = ? ORDER BY id");
            rs.open(st.lastSql, st.dbConnection, {sOldNo});
            // Only the first row is used, so of several rows with one card number the lowest id
            // wins.
            if (!rs.eof()) {
                w.sOldName = rs.field("sName").toString();
                w.iOldSex = common::toInt(rs.field("iSex")) == 1 ? 1 : 0;
                w.dOldBirthday = common::parseDateText(rs.field("dBirthday").toString());
            }
            rs.close();
        } catch (const platform::AppError& e) {
            common::reportError(e, QStringLiteral("openCheckupEntry()"), QStringLiteral("frmSJ"));
        }
        w.dOldCheckDate = dOldCheckDate;
    }
    w.Form_Load();
    w.setWindowState(w.windowState() | Qt::WindowMaximized);
    // The window is a local object, so it has to be run modally here; it is destroyed on return.
    platform::ui::execDialog(w);
}

void registerCheckupEntry() {
    // The tree node of a new check-up opens the window with no stored
    // check-up.
    state().windows.add(QStringLiteral("frmSJ"), [] { openCheckupEntry(); });
    state().procedures.add(QStringLiteral("recoverCheckupSaves"), [] {
        // A failure is told, and the program goes on.
        try {
            common::recoverChildChanges();
        } catch (const platform::AppError& e) {
            common::reportError(e, QStringLiteral("recoverCheckupSaves()"), QStringLiteral("frmSJ"));
        }
        return QString();
    });
}

}  // namespace clinic
