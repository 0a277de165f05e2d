#pragma once
#include "clinic/app/program.h"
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
};
