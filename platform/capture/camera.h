#pragma once
#include <QImage>
#include <QVideoFrame>
#include <QWidget>

class QCamera;
class QLabel;
class QMediaCaptureSession;
class QVideoWidget;

namespace platform {

// The live picture of the first video input, and its current frame.
// A test stands in for a camera with setInjectedFrame: while a frame is
// injected, open() succeeds without a device and every frame is that one.
class Camera : public QWidget {
    Q_OBJECT
public:
    explicit Camera(QWidget* parent = nullptr);
    ~Camera() override;

    // True when an injected frame or at least one video input is there.
    static bool available();
    // True when a video input is attached, injected frames aside.
    static bool hasDevice();
    // Connects to the first video input and starts the preview; false when
    // there is none or it cannot be started.
    bool open();
    bool isOpen() const { return open_; }
    // The last frame shown; a null image before the first frame arrives.
    QImage currentFrame() const;
    // Stops the preview; harmless when already closed.
    void close();

    static void setInjectedFrame(const QImage& frame);
    static void clearInjectedFrame() { setInjectedFrame(QImage()); }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    bool open_ = false;
    QCamera* camera_ = nullptr;
    QMediaCaptureSession* session_ = nullptr;
    QVideoWidget* video_ = nullptr;
    QLabel* still_ = nullptr;
    QVideoFrame lastFrame_;
    QImage injected_;
};

}  // namespace platform
