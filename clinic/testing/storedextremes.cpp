/*
 * Fills the catalogue, settings and register tables with extreme values, then starts the program
 * and opens its registered windows on them. One responder serves the start and the windows, and
 * what each showed is gathered in one list. That list is judged at the end against the values that
 * were set.
 */
#include "clinic/testing/storedextremes.h"

#include "clinic/testing/numberwalks.h"
#include "testsupport/openedwindows.h"

#include <gtest/gtest.h>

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
    // An item keeps its group, a grade its item, a session its items: the
    // loaders reach the rows whose values they read.
    const QStringList links{QStringLiteral("checkBodySmallItemTab.iBigID"), QStringLiteral("checkBodyGradeTab.iSmallID"),
                            QStringLiteral("checkBodyMain_SmallItemTab.iMainID"),
                            QStringLiteral("checkBodyMain_SmallItemTab.iSmallItemID")};
    // What was set is kept, since the final check compares the error windows with it. An empty
    // list would mean that the program ran on ordinary data and the test proved nothing.
    const QStringList set =
        testsupport::setExtremes(db, catalogueSettingsAndRegisterTables(), extreme,
                                 {QStringLiteral("appParamTab.sParamValue")}, links);
    EXPECT_FALSE(set.isEmpty());
    testsupport::ScriptedResponder r;
    bool started = false;
    // start() runs inside the noting call, so its result comes out through started. The start is
    // the first entry of seen; the windows follow it.
    QList<testsupport::OpenedWindow> seen{testsupport::startNoting(r, [&] { started = start(); })};
    ASSERT_TRUE(started) << r.texts().join(QLatin1Char('|')).toStdString();
    seen << openRegisteredWindows(r, leftOut);
    testsupport::expectOnlyUnusableValuesNamed(seen, testsupport::extremeName(extreme), set);
}

}  // namespace clinic::testing
