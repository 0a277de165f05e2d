// vistrel on databases whose catalogue, settings and register columns (its
// local file's and vanto's) hold the extremes of their types: it starts, and
// every window its start window's menu, the trees of its page windows, its
// walk-in window's buttons and a class entry open opens, with at most the
// error window naming a value it cannot use.
#include "demotest.h"

#include "testsupport/extremes.h"
#include "testsupport/openedwindows.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"

#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

using testsupport::Extreme;

class VistrelStoredExtremes : public VistrelDemoTest, public ::testing::WithParamInterface<Extreme> {};

TEST_P(VistrelStoredExtremes, StartsAndOpensEveryWindow) {
    const Extreme e = GetParam();
    // A class stays a class the program lists (iXN 0), a child in its class,
    // an item in its group, a grade with its item, a session with its items,
    // a result with its session, child and item: the loaders reach the rows
    // whose values they read.
    QStringList set = testsupport::setExtremesSqlite(
        local(),
        {"appParamTab", "classTab", "studentTab", "checkBodyMainTab", "checkBodyMain_SmallItemTab", "checkBodyAllTab",
         "checkBodyBigItemTab", "checkBodySmallItemTab", "checkBodyGradeTab"},
        e, {"appParamTab.sParamValue"},
        {"classTab.iXN", "studentTab.iC_id", "checkBodyMain_SmallItemTab.iMainID",
         "checkBodyMain_SmallItemTab.iSmallItemID", "checkBodyAllTab.iMainID", "checkBodyAllTab.iS_id",
         "checkBodyAllTab.iSmallItemID", "checkBodySmallItemTab.iBigID", "checkBodyGradeTab.iSmallID"});
    const QStringList vanto =
        testsupport::setExtremes(admin(), {"childsjtab", "schooltab", "appParamTab"}, e, {"appParamTab.sParamValue"});
    EXPECT_FALSE(vanto.isEmpty());
    set += vanto;
    testsupport::ScriptedResponder r;
    bool ended = true;
    QList<testsupport::OpenedWindow> seen{testsupport::startNoting(r, [&] { ended = runMain(r); })};
    ASSERT_FALSE(ended) << r.texts().join('|').toStdString();
    vision::frmSJ* walkIn = vision::frmSJIfAny();
    ASSERT_TRUE(walkIn);
    // The offscreen screen is smaller than the window's design.
    walkIn->showNormal();
    walkIn->resize(1200, 800);
    QApplication::processEvents();
    for (const auto& [name, button] :
         {std::pair<QString, QWidget*>{"frmSJ 选择儿童", walkIn->cmdSearchNo}, {"frmSJ 设置", walkIn->cmdSetup},
          {"frmSJ 检索", walkIn->cmdSearch}})
        seen << testsupport::openNoting(r, name, [button = button] { testsupport::clickOn(button); });
    // The start window stays open: closing it ends the program.
    seen << testsupport::startNoting(r, [walkIn] { testsupport::clickOn(walkIn->cmdMainMenu); }, "frmSJ 主菜单");
    vision::frmMain* start = vision::startWindowIfAny();
    ASSERT_TRUE(start);
    // Every entry of the start window's menu page; a page window stays open
    // while each node of its tree is double-clicked, as staff open its pages
    // and windows.
    for (const auto& [key, tree, text] : {std::tuple{"school", "", "幼儿园基本信息"},
                                          {"class", "1", "班级管理"},
                                          {"student", "1", "儿童管理"},
                                          {"health", "1", "全园视力筛查"},
                                          {"dbSet", "", ""},
                                          {"sl_sj", "", ""},
                                          {"help", "", ""}}) {
        const QString name = QString("frmMain ") + key;
        const auto page = [&, key = key] { return st().webForms.value(st().openSlotOf(key)).data(); };
        const auto open = [&, key = key, tree = tree, text = text] {
            start->openChildMenu(key, tree, text);
            if (vision::frmWEB* w = page())
                browsertest::waitLoaded(*w->WebEdit);
        };
        if (QString(key) == "dbSet" || QString(key) == "sl_sj" || QString(key) == "help") {
            seen << testsupport::openNoting(r, name, open);
            continue;
        }
        seen << testsupport::startNoting(r, open, name);
        vision::frmWEB* w = page();
        seen.last().opened = w != nullptr;
        if (w && !QString(tree).isEmpty()) {
            w->webTree->expandAll();
            QStringList nodes;
            for (QTreeWidgetItemIterator it(w->webTree); *it; ++it)
                nodes << (*it)->data(0, Qt::UserRole).toString();
            for (const QString& node : nodes)
                seen << testsupport::openNoting(r, name + " | " + node, [&] {
                    vision::frmWEB* shown = page();
                    if (!shown)
                        return;
                    shown->webTree->expandAll();
                    for (QTreeWidgetItemIterator it(shown->webTree); *it; ++it)
                        if ((*it)->data(0, Qt::UserRole).toString() == node) {
                            shown->webTree->setCurrentItem(*it);
                            shown->webTree_DblClick();
                            browsertest::waitLoaded(*shown->WebEdit);
                            break;
                        }
                });
        }
        vision::destroyWindows();
        start = &vision::showStartWindow();
    }
    // The class entry of the session for each class listed.
    for (int c = 1; c < st().classCache.size(); ++c)
        seen << testsupport::openNoting(r, "frmTJGrid " + st().classCache[c].displayName, [c] {
            vision::callProcedure("frmTJGrid", {vision::findSessionIndex(1), c});
        });
    testsupport::expectOnlyUnusableValuesNamed(seen, testsupport::extremeName(e), set);
}

INSTANTIATE_TEST_SUITE_P(Extremes, VistrelStoredExtremes,
                         ::testing::Values(Extreme::Highest, Extreme::Lowest, Extreme::Zero, Extreme::MinusOne,
                                           Extreme::LongText));

}  // namespace
