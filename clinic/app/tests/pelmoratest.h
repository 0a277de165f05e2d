#pragma once
#include "clinic/app/program.h"
#include "clinic/core/mdiFrmMain.h"
#include "clinic/core/pagewindows.h"
#include "clinic/testing/pagewindowtest.h"

#include <gtest/gtest.h>

// pelmora from Main on the demo database, its modules registered and its
// variants installed as its start does.
class PelmoraTest : public clinic::testing::PageWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PageWindowTest::SetUp());
        clinic::testing::loadDemoDatabase(admin());
        clinic::registerClinicModules();
        clinic::installPelmoraVariants();
    }
    // The window of a toolbar button, at the size it opens.
    clinic::frmWEB* openFromToolbar(const QString& button, const QString& key) {
        clinic::mainWindowIfAny()->ToolbarHealth_ButtonClick(button);
        const int slot = st().openSlotOf(key);
        clinic::frmWEB* w = slot ? st().webForms.value(slot).data() : nullptr;
        EXPECT_TRUE(w) << key.toStdString();
        return w;
    }
};
