#pragma once
#include "platform/office/desktopopen.h"
#include "testsupport/browserwaiters.h"
#include "vision/app/program.h"
#include "vision/core/frmMain.h"
#include "vision/core/pagewindows.h"
#include "vision/screening/frmSJ.h"
#include "vision/testing/visiontest.h"

#include <QDate>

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

private:
    platform::office::OpenHook previousHook_;
};
