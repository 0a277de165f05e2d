#pragma once
#include "platform/office/desktopopen.h"
#include "testsupport/browserwaiters.h"
#include "vision/app/program.h"
#include "vision/core/frmMain.h"
#include "vision/core/pagewindows.h"
#include "vision/core/frmWEB.h"
#include "vision/core/classcache.h"
#include "vision/screening/checksessions.h"
#include "vision/screening/frmSJ.h"
#include "vision/screening/frmTJGrid.h"
#include "vision/testing/visiontest.h"

#include <QDate>
#include <QListWidget>

#include <utility>

#include <gtest/gtest.h>

// vistrel on the demo data as the run command makes its databases: vanto's
// demo children and the demo kindergarten of the local file, with a
// screening session of this term for the eight items and every routine
// registered as the program's main registers them. The desktop opens no
// file; the windows are closed at the end.
class VistrelDemoTest : public vision::testing::VisionTest {
protected:
    void SetUp() override {
        browsertest::prepareEngineEnvironment();
        ASSERT_NO_FATAL_FAILURE(VisionTest::SetUp());
        testsupport::runSqlScript(admin(), testsupport::sourceRoot() + "/db/vanto/demo.sql");
        testsupport::runSqlScript(local(), testsupport::sourceRoot() + "/db/vistrel/demo.sql");
        // As the page of the sessions adds it.
        localExec("INSERT INTO checkBodyMainTab (id, dCheckTime, iType, sInfo, iTeacher) VALUES (1, ?, 4, '春季筛查', 0)",
                  {QDate::currentDate().toString("yyyy-MM-dd")});
        for (int item : {12, 11, 131, 129, 132, 130, 148, 147})
            localExec("INSERT INTO checkBodyMain_SmallItemTab (iMainID, iSmallItemID) VALUES (1, ?)", {item});
        vision::registerVisionModules();
        previousHook_ = platform::office::setOpenHook([](const QString&) { return true; });
    }
    void TearDown() override {
        platform::office::setOpenHook(previousHook_);
        vision::destroyWindows();
        vision::destroyFrmSJ();
        vision::destroyStartWindow();
        VisionTest::TearDown();
    }

    // The start window, as the walk-in window's main menu button opens it,
    // and the page window of the screenings; nulls (the failure said) when
    // either does not open.
    std::pair<vision::frmMain*, vision::frmWEB*> openStartAndScreenings(vision::frmSJ* walkIn) {
        walkIn->cmdMainMenu_Click();
        vision::frmMain* start = vision::startWindowIfAny();
        EXPECT_TRUE(start);
        vision::newFrmWeb("health", "视力筛查", true, "");
        vision::frmWEB* health = st().webForms.value(st().openSlotOf("health")).data();
        EXPECT_TRUE(health);
        return {start, health};
    }
    // The class entry of the session for class X01, shown, its first child
    // chosen.
    void openClassEntry(vision::frmTJGrid& entry) {
        entry.checkBodyIndex = vision::findSessionIndex(1);
        entry.iClassIndex = vision::findClassIndex(localScalar("SELECT id FROM classTab WHERE sClassID='X01'").toInt());
        entry.setClassStudent(entry.iClassIndex);
        entry.show();
        ASSERT_GT(entry.lstStudent->count(), 0);
        entry.lstStudent->setCurrentRow(0);
        entry.lstStudent_Click();
    }

private:
    platform::office::OpenHook previousHook_;
};
