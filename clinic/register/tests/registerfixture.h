#pragma once
#include "common/childregister.h"
#include "clinic/register/register.h"
#include "clinic/testing/connectedtest.h"

namespace registertest {

// A fresh database with the program connected to it, no child picked and no
// child window asked for: the picker's and the editors' requests are kept
// outside the program's state and outlive a reset.
class ChildRegisterTest : public clinic::testing::ConnectedTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ConnectedTest::SetUp());
        common::frmSelUser::sComeFrom.clear();
        common::childEditorRequest() = {};
    }
};

}  // namespace registertest
