// vistrel on databases whose catalogue, settings and register columns (its
// local file's and vanto's) hold the extremes of their types: it starts, and
// its walk-in window, start window, the page window of the screenings and
// the class entry open, with at most the error window naming a value it
// cannot use.
#include "demotest.h"

#include "common/frmErr.h"
#include "testsupport/extremes.h"
#include "testsupport/responder.h"
#include "vision/core/classcache.h"
#include "vision/screening/frmTJGrid.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using testsupport::Extreme;

class VistrelStoredExtremes : public VistrelDemoTest, public ::testing::WithParamInterface<Extreme> {};

TEST_P(VistrelStoredExtremes, StartsAndOpensItsWindows) {
    const Extreme e = GetParam();
    QStringList set = testsupport::setExtremesSqlite(
        local(),
        {"appParamTab", "classTab", "studentTab", "checkBodyMainTab", "checkBodyMain_SmallItemTab",
         "checkBodyBigItemTab", "checkBodySmallItemTab", "checkBodyGradeTab"},
        e, {"appParamTab.sParamValue"});
    set += testsupport::setExtremes(admin(), "vanto", {"childsjtab", "schooltab", "appParamTab"}, e,
                                    {"appParamTab.sParamValue"});
    testsupport::ScriptedResponder r;
    QStringList reports;
    r.onAnyErrorWindow([&](QDialog* d) {
        if (auto* w = qobject_cast<common::frmErr*>(d)) {
            reports << w->reportText;
            EXPECT_EQ(w->cmdDBR, nullptr) << w->reportText.toStdString();
        }
        d->reject();
    });
    ASSERT_FALSE(runMain(r)) << r.texts().join('|').toStdString();
    vision::frmSJ* walkIn = vision::frmSJIfAny();
    ASSERT_TRUE(walkIn);
    const auto [start, screenings] = openStartAndScreenings(walkIn);
    EXPECT_TRUE(start);
    EXPECT_TRUE(screenings);
    {
        vision::frmTJGrid entry;
        entry.checkBodyIndex = vision::findSessionIndex(1);
        entry.iClassIndex = vision::findClassIndex(localScalar("SELECT min(id) FROM classTab").toInt());
        entry.setClassStudent(entry.iClassIndex);
        entry.show();
        QApplication::processEvents();
    }
    for (const QString& report : reports)
        EXPECT_TRUE(report.contains("数据库中保存的下列数值程序不能使用，已略去")) << report.toStdString();
    if (qEnvironmentVariableIsSet("VANTO_WALK_REPORT")) {
        std::cout << testsupport::extremeName(e).toStdString() << ": " << set.join(", ").toStdString() << "\n";
        for (const QString& report : reports)
            std::cout << "  error window: " << report.simplified().toStdString() << "\n";
        std::cout << "  messages: " << r.texts().join(" | ").toStdString() << "\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Extremes, VistrelStoredExtremes,
                         ::testing::Values(Extreme::Highest, Extreme::Lowest, Extreme::Zero, Extreme::MinusOne,
                                           Extreme::LongText));

}  // namespace
