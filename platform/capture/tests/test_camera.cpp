#include "platform/capture/camera.h"

#include <gtest/gtest.h>

namespace {

struct CameraTest : ::testing::Test {
    void TearDown() override { platform::Camera::clearInjectedFrame(); }
};

TEST_F(CameraTest, WithoutDeviceOpenFailsAndGivesNoFrame) {
    if (platform::Camera::hasDevice())
        GTEST_SKIP() << "a video input is attached";
    platform::Camera cam;
    EXPECT_FALSE(platform::Camera::available());
    EXPECT_FALSE(cam.open());
    EXPECT_FALSE(cam.isOpen());
    EXPECT_TRUE(cam.currentFrame().isNull());
    cam.close();  // closing what never opened is harmless
}

TEST_F(CameraTest, InjectedFrameStandsInForDeviceUntilClosed) {
    QImage frame(32, 24, QImage::Format_RGB32);
    frame.fill(QColor(10, 200, 30));
    platform::Camera::setInjectedFrame(frame);
    platform::Camera cam;
    cam.resize(800, 600);
    ASSERT_TRUE(platform::Camera::available());
    ASSERT_TRUE(cam.open());
    EXPECT_TRUE(cam.open());  // a second open keeps the session
    const QImage got = cam.currentFrame();
    EXPECT_EQ(got.size(), QSize(32, 24));
    EXPECT_EQ(got.pixelColor(5, 5), QColor(10, 200, 30));
    cam.close();
    cam.close();  // the disconnect may be sent twice
    EXPECT_FALSE(cam.isOpen());
    EXPECT_TRUE(cam.currentFrame().isNull());
}

}  // namespace
