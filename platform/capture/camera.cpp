#include "platform/capture/camera.h"

#include <QCamera>
#include <QCameraDevice>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPixmap>
#include <QVideoSink>
#include <QVideoWidget>

namespace platform {

namespace {
QImage& injectedFrame() {
    static QImage frame;
    return frame;
}
}  // namespace

void Camera::setInjectedFrame(const QImage& frame) { injectedFrame() = frame; }

bool Camera::hasDevice() { return !QMediaDevices::videoInputs().isEmpty(); }

bool Camera::available() {
    return !injectedFrame().isNull() || !QMediaDevices::videoInputs().isEmpty();
}

Camera::Camera(QWidget* parent) : QWidget(parent) {}

Camera::~Camera() { close(); }

bool Camera::open() {
    if (open_)
        return true;
    if (!injectedFrame().isNull()) {
        injected_ = injectedFrame();
        still_ = new QLabel(this);
        still_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        still_->setPixmap(QPixmap::fromImage(injected_));
        still_->setGeometry(rect());
        still_->show();
        open_ = true;
        return true;
    }
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty())
        return false;
    camera_ = new QCamera(inputs.first(), this);
    session_ = new QMediaCaptureSession(this);
    video_ = new QVideoWidget(this);
    video_->setGeometry(rect());
    session_->setCamera(camera_);
    session_->setVideoOutput(video_);
    // Kept unconverted: turning every preview frame into an image would cost
    // far more than the one snapshot that needs it.
    connect(video_->videoSink(), &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame& f) { lastFrame_ = f; });
    video_->show();
    camera_->start();
    if (camera_->error() != QCamera::NoError) {
        close();
        return false;
    }
    open_ = true;
    return true;
}

QImage Camera::currentFrame() const {
    if (!open_)
        return QImage();
    if (!injected_.isNull())
        return injected_;
    if (!lastFrame_.isValid())
        return QImage();
    return lastFrame_.toImage();
}

void Camera::close() {
    if (camera_)
        camera_->stop();
    delete session_;
    session_ = nullptr;
    delete camera_;
    camera_ = nullptr;
    delete video_;
    video_ = nullptr;
    delete still_;
    still_ = nullptr;
    lastFrame_ = QVideoFrame();
    injected_ = QImage();
    open_ = false;
}

void Camera::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (video_)
        video_->setGeometry(rect());
    if (still_)
        still_->setGeometry(rect());
}

}  // namespace platform
