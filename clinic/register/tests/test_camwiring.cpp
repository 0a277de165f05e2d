/*
 * Checks that a snapshot from the camera window reaches the child window that asked for it, and
 * that the child window's photo stays as it was when the opener's name does not match or there is
 * no camera. The fixture refills the window registry through registerChildRegister, and
 * childFormVariant hands that registry to the form. An injected frame stands in for a real device,
 * and a dialog's script is queued before the action that opens the dialog.
 */
#include "clinic/core/modMain.h"
#include "clinic/core/state.h"
#include "common/childregister.h"
#include "common/frmUser.h"
#include "clinic/register/register.h"
#include "clinic/testing/connectedtest.h"
#include "common/frmCam.h"
#include "platform/capture/camera.h"
#include "testsupport/responder.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class CameraWiring : public clinic::testing::ConnectedTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ConnectedTest::SetUp());
        // The registry belongs to the program's state, so it is emptied before it is filled: the
        // tests then meet the child register's openers and no others.
        clinic::state().windows.clear();
        clinic::registerChildRegister();
    }
    void TearDown() override {
        // An injected frame stays until it is cleared, and the test without a camera needs there
        // to be none.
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
    common::frmUser w(clinic::childFormVariant());
    w.cmdPhotoCam->click();
    EXPECT_EQ(w.txtPhoto->text(), common::camCaptureFile());
    EXPECT_EQ(QImage(common::camCaptureFile()).size(), QSize(64, 48));
}

// The opener's name is compared with case: "frmuser" gets nothing back, yet
// the snapshot is saved, left on the clipboard, and the window closes.
TEST_F(CameraWiring, AnOpenerNameInOtherLetterCaseGetsNothingBack) {
    QImage frame(32, 24, QImage::Format_RGB32);
    frame.fill(QColor(200, 10, 30));
    platform::Camera::setInjectedFrame(frame);
    // The file and the clipboard could still hold an earlier snapshot, which might satisfy the
    // checks below.
    QFile::remove(common::camCaptureFile());
    QGuiApplication::clipboard()->clear();
    testsupport::ScriptedResponder r;
    bool closed = false;
    r.onDialog([&](QDialog* d) {
        auto* cam = qobject_cast<common::frmCam*>(d);
        ASSERT_TRUE(cam);
        cam->cmdOK->click();
        closed = !cam->isVisible();
    });
    common::frmUser w(clinic::childFormVariant());
    auto& req = common::childEditorRequest();
    // The request is written by hand with a valid host, so the letter case alone keeps the
    // snapshot from the window.
    req.camComeFrom = "frmuser";
    req.host = &w;
    (*clinic::state().windows.find("frmCam"))();
    EXPECT_TRUE(closed);
    EXPECT_EQ(QImage(common::camCaptureFile()).size(), QSize(32, 24));
    EXPECT_TRUE(w.txtPhoto->text().isEmpty());
    EXPECT_TRUE(w.imgPhoto->pixmap().isNull());
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(32, 24));
    EXPECT_EQ(copied.pixelColor(3, 3), QColor(200, 10, 30));
}

TEST_F(CameraWiring, WithoutACameraTheChildWindowKeepsItsPhoto) {
    testsupport::ScriptedResponder r;
    common::frmUser w(clinic::childFormVariant());
    const QString before = w.txtPhoto->text();
    w.cmdPhotoCam->click();
    EXPECT_EQ(w.txtPhoto->text(), before);
    EXPECT_EQ(r.texts().size(), 1);
}

}  // namespace
