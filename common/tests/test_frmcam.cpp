/*
 * Drives the photo window with an injected camera frame in place of hardware, from opening it
 * through the snapshot button to the bitmap on disk and the values handed back. The fixture points
 * the install folder at a fresh temporary directory, so the capture path differs per test and no
 * earlier picture is lying there. Windows opened by capture() are answered by a scripted
 * responder, while other tests build the window themselves and call load() before the click
 * handler. The injected frame is static state shared by the whole process, so it is cleared after
 * each test.
 */
#include "common/frmCam.h"

#include "platform/capture/camera.h"
#include "testsupport/responder.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class FrmCamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the assertion below, because gtest runs TearDown even when SetUp fails, and
        // that puts this value back.
        old_ = qgetenv("VANTO_APP_FOLDER");
        ASSERT_TRUE(dir_.isValid());
        qputenv("VANTO_APP_FOLDER", dir_.path().toUtf8());
    }
    void TearDown() override {
        // Without this the frame would carry over and the test that expects no camera could find
        // one.
        platform::Camera::clearInjectedFrame();
        qputenv("VANTO_APP_FOLDER", old_);
    }
    static QImage frame(int w, int h, QColor c) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        return img;
    }
    QTemporaryDir dir_;
    QByteArray old_;
};

TEST_F(FrmCamTest, CaptureFileIsPrivateToTheUserInsideTheInstallFolder) {
    const QString f = common::camCaptureFile();
    EXPECT_TRUE(f.startsWith(dir_.path() + QStringLiteral("/")));
    EXPECT_TRUE(f.endsWith(QStringLiteral(".bmp")));
    // The user id in the name gives users who share one install folder separate files.
    EXPECT_TRUE(f.contains(QString::number(getuid())));
}

TEST_F(FrmCamTest, WithoutCameraSaysSoOpensNothingAndWritesNothing) {
    if (platform::Camera::hasDevice())
        GTEST_SKIP() << "a video input is attached";
    testsupport::ScriptedResponder r;
    const QString got = common::frmCam::capture(nullptr);
    EXPECT_TRUE(got.isEmpty());
    EXPECT_EQ(r.texts(), QStringList{QStringLiteral("未找到摄像头。")});
    EXPECT_TRUE(r.dialogTitles.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(common::camCaptureFile()));
}

TEST_F(FrmCamTest, SnapshotSavesTheBitmapAndHandsItToTheOpener) {
    platform::Camera::setInjectedFrame(frame(64, 48, QColor(200, 10, 40)));
    testsupport::ScriptedResponder r;
    // Runs while capture() is still waiting on the window, so the handler has to end it. An ASSERT
    // in here leaves only the lambda, not the test.
    r.onDialog([](QDialog* d) {
        auto* w = qobject_cast<common::frmCam*>(d);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("拍照"));
        EXPECT_EQ(w->cmdOK->text(), QStringLiteral("拍照"));
        EXPECT_EQ(w->cmdCancel->text(), QStringLiteral("关闭"));
        // click() calls the slot directly, so the next two checks already see the hidden window
        // and the released camera.
        w->cmdOK->click();
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(w->camera->isOpen());
    });
    QImage picture;
    const QString got = common::frmCam::capture(nullptr, &picture);
    EXPECT_TRUE(r.texts().isEmpty());
    ASSERT_EQ(got, common::camCaptureFile());
    QImage back(got, "BMP");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(64, 48));
    EXPECT_EQ(back.pixelColor(10, 10), QColor(200, 10, 40));
    EXPECT_EQ(picture.size(), QSize(64, 48));
    // The masked bits must all be zero: neither the group nor others may read or write the photo.
    EXPECT_EQ(QFileInfo(got).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                              QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(QFileInfo(QFileInfo(got).path()).permissions() & QFileDevice::ExeOther,
              QFileDevice::Permissions());
}

TEST_F(FrmCamTest, SignalCarriesPictureAndFileAndEachSnapshotReplacesTheLast) {
    // Both rounds write the same path, so a stale file would show blue in the second round, where
    // green is expected.
    for (const QColor c : {QColor(0, 0, 255), QColor(0, 255, 0)}) {
        platform::Camera::setInjectedFrame(frame(20, 10, c));
        common::frmCam w;
        QString file;
        QImage pic;
        QObject::connect(&w, &common::frmCam::photoTaken, [&](const QImage& p, const QString& f) {
            pic = p;
            file = f;
        });
        ASSERT_TRUE(w.load());
        w.cmdOK_Click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(file, common::camCaptureFile());
        EXPECT_EQ(pic.pixelColor(1, 1), c);
        EXPECT_EQ(QImage(file).pixelColor(1, 1), c);
    }
}

TEST_F(FrmCamTest, CloseLeavesTheOpenerUntouched) {
    platform::Camera::setInjectedFrame(frame(8, 8, Qt::red));
    testsupport::ScriptedResponder r;
    r.onDialog([](QDialog* d) {
        auto* w = qobject_cast<common::frmCam*>(d);
        ASSERT_NE(w, nullptr);
        w->cmdCancel->click();
        EXPECT_FALSE(w->camera->isOpen());
    });
    EXPECT_TRUE(common::frmCam::capture(nullptr).isEmpty());
    // The close box goes the same way (the responder rejects the window).
    EXPECT_TRUE(common::frmCam::capture(nullptr).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(common::camCaptureFile()));
}

TEST_F(FrmCamTest, SnapshotWithoutFrameKeepsWindowOpenSilently) {
    // A camera that has not delivered a frame yet: closed camera gives none.
    platform::Camera::setInjectedFrame(frame(8, 8, Qt::red));
    testsupport::ScriptedResponder r;
    common::frmCam w;
    ASSERT_TRUE(w.load());
    // Closing after a successful load() gives a window whose device exists but has no picture to
    // offer.
    w.camera->close();
    bool handed = false;
    QObject::connect(&w, &common::frmCam::photoTaken, [&] { handed = true; });
    w.cmdOK_Click();
    EXPECT_FALSE(handed);
    EXPECT_TRUE(w.capturedFile.isEmpty());
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_TRUE(r.texts().isEmpty());
}

TEST_F(FrmCamTest, NeverWritesThroughALinkAtTheCaptureName) {
    const QString victim = dir_.path() + QStringLiteral("/victim.txt");
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("keep");
    }
    ASSERT_TRUE(common::saveCamCapture(frame(4, 4, Qt::blue)));  // makes the folder
    // A link cannot be created over an existing name, so the real capture has to go first.
    QFile::remove(common::camCaptureFile());
    ASSERT_TRUE(QFile::link(victim, common::camCaptureFile()));
    EXPECT_FALSE(common::saveCamCapture(frame(4, 4, Qt::blue)));
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    // Opening the target for writing would already have emptied it, so the unchanged text shows
    // that it was not touched.
    EXPECT_EQ(v.readAll(), QByteArray("keep"));
}

}  // namespace
