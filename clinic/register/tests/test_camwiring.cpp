#include "clinic/core/modMain.h"
#include "clinic/core/state.h"
#include "clinic/register/frmUser.h"
#include "clinic/register/register.h"
#include "clinic/testing/connectedtest.h"
#include "common/frmCam.h"
#include "platform/capture/camera.h"
#include "testsupport/responder.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>

namespace {

class CameraWiring : public clinic::testing::ConnectedTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ConnectedTest::SetUp());
        clinic::state().windows.clear();
        clinic::registerChildRegister();
    }
    void TearDown() override {
        platform::Camera::clearInjectedFrame();
        clinic::state().windows.clear();
        ConnectedTest::TearDown();
    }
};

TEST_F(CameraWiring, TheSnapshotReachesTheChildWindow) {
    QImage frame(64, 48, QImage::Format_RGB32);
    frame.fill(QColor(10, 200, 30));
    platform::Camera::setInjectedFrame(frame);
    testsupport::ScriptedResponder r;
    r.onDialog([](QDialog* d) {
        auto* cam = qobject_cast<common::frmCam*>(d);
        ASSERT_TRUE(cam);
        cam->cmdOK->click();
    });
    clinic::frmUser w;
    w.cmdPhotoCam->click();
    EXPECT_EQ(w.txtPhoto->text(), common::camCaptureFile());
    EXPECT_EQ(QImage(common::camCaptureFile()).size(), QSize(64, 48));
}

TEST_F(CameraWiring, WithoutACameraTheChildWindowKeepsItsPhoto) {
    testsupport::ScriptedResponder r;
    clinic::frmUser w;
    const QString before = w.txtPhoto->text();
    w.cmdPhotoCam->click();
    EXPECT_EQ(w.txtPhoto->text(), before);
    EXPECT_EQ(r.texts().size(), 1);
}

}  // namespace
