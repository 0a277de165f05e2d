#include "clinic/testing/storedextremes.h"

#include "clinic/testing/numberwalks.h"
#include "common/frmErr.h"
#include "platform/db/recordset.h"
#include "testsupport/responder.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <iostream>

namespace clinic::testing {

QStringList catalogueSettingsAndRegisterTables() {
    return {QStringLiteral("checkBodyBigItemTab"), QStringLiteral("checkBodySmallItemTab"),
            QStringLiteral("checkBodyGradeTab"),   QStringLiteral("checkBodyMain_SmallItemTab"),
            QStringLiteral("jk_yfjz_sort"),        QStringLiteral("jk_month_tj"),
            QStringLiteral("jk_month"),            QStringLiteral("appParamTab"),
            QStringLiteral("childsjtab"),          QStringLiteral("schooltab"),
            QStringLiteral("xx_lsxx")};
}

void expectStartAndWindowsOn(platform::Connection& db, testsupport::Extreme extreme,
                             const std::function<bool()>& start, const QStringList& leftOut) {
    // Each test has a database of its own: the one db is connected to.
    platform::Recordset current;
    current.open(QStringLiteral("SELECT DATABASE()"), db);
    const QString database = current.eof() ? QString() : current.field(0).toString();
    current.close();
    const QStringList set = testsupport::setExtremes(db, database, catalogueSettingsAndRegisterTables(),
                                                     extreme, {QStringLiteral("appParamTab.sParamValue")});
    EXPECT_FALSE(set.isEmpty());
    testsupport::ScriptedResponder r;
    QList<WindowOpened> seen{{QStringLiteral("(start)"), {}, false}};
    r.onAnyErrorWindow([&](QDialog* d) {
        if (auto* e = qobject_cast<common::frmErr*>(d)) {
            seen[0].errorReports << e->reportText;
            seen[0].repairOffered = seen[0].repairOffered || e->cmdDBR != nullptr;
        }
        d->reject();
    });
    ASSERT_TRUE(start()) << r.texts().join(QLatin1Char('|')).toStdString();
    seen += openRegisteredWindows(r, leftOut);
    const QString named = QStringLiteral("数据库中保存的下列数值程序不能使用，已略去");
    for (const WindowOpened& w : seen) {
        SCOPED_TRACE(w.window.toStdString());
        EXPECT_FALSE(w.repairOffered);
        for (const QString& report : w.errorReports)
            EXPECT_TRUE(report.contains(named)) << report.toStdString();
    }
    if (qEnvironmentVariableIsSet("VANTO_WALK_REPORT")) {
        std::cout << testsupport::extremeName(extreme).toStdString() << ": " << set.join(", ").toStdString() << "\n";
        for (const WindowOpened& w : seen)
            std::cout << "  " << w.window.toStdString() << ": "
                      << (w.errorReports.isEmpty() ? std::string("opened")
                                                   : w.errorReports.join(" || ").simplified().toStdString())
                      << "\n";
        std::cout << "  messages: " << r.texts().join(" | ").toStdString() << "\n";
    }
}

}  // namespace clinic::testing
