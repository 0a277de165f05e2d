#include "common/frmCam.h"

#include "platform/capture/camera.h"
#include "platform/settings/appfolder.h"
#include "platform/ui/ui.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>

#include <unistd.h>

namespace common {

namespace {
// Window places are given in twips; 15 twips make a pixel at 96 dpi.
int px(int twips) { return twips / 15; }

QString camFolder() { return platform::appFolder() + QStringLiteral("/tmp/cam-%1").arg(getuid()); }

// The folder is made the user's own and closed to others; false when it is a
// link or belongs to someone else.
bool ensurePrivateFolder(const QString& dir) {
    QFileInfo fi(dir);
    if (!fi.exists() && !QDir().mkpath(dir))
        return false;
    fi = QFileInfo(dir);
    fi.setCaching(false);
    if (fi.isSymLink() || !fi.isDir() || fi.ownerId() != getuid())
        return false;
    return QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
}
}  // namespace

QString camCaptureFile() { return camFolder() + QStringLiteral("/a111.bmp"); }

bool saveCamCapture(const QImage& picture) {
    if (picture.isNull() || !ensurePrivateFolder(camFolder()))
        return false;
    const QString path = camCaptureFile();
    const QFileInfo fi(path);
    if (fi.isSymLink() || (fi.exists() && (!fi.isFile() || fi.ownerId() != getuid())))
        return false;
    // Written whole beside it and then put in its place, so a failed write
    // leaves the last snapshot as it was.
    QSaveFile out(path);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&out, "bmp");
    if (!writer.write(picture)) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit())
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

frmCam::frmCam(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCam"));
    setWindowTitle(QStringLiteral("拍照"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(px(11235), px(7875));
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect avail = s->availableGeometry();
        move(avail.center() - rect().center());
    }

    cmdOK = new QPushButton(QStringLiteral("拍照"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(px(120), px(120), px(855), px(375));
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });

    cmdCancel = new QPushButton(QStringLiteral("关闭"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(px(1200), px(120), px(855), px(375));
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    PicCapture = new QWidget(this);
    PicCapture->setObjectName(QStringLiteral("PicCapture"));
    PicCapture->setGeometry(px(120), px(600), px(10935), px(7095));

    // 800 x 600 at the top left of the picture box; the box clips the rest.
    camera = new platform::Camera(PicCapture);
    camera->setGeometry(0, 0, 800, 600);
}

frmCam::~frmCam() { camera->close(); }

bool frmCam::load() {
    if (camera->open())
        return true;
    platform::ui::message(QStringLiteral("未找到摄像头。"));
    return false;
}

QString frmCam::capture(QWidget* parent, QImage* picture) {
    frmCam w(parent);
    if (!w.load())
        return QString();
    platform::ui::execDialog(w);
    if (picture)
        *picture = w.capturedPicture;
    return w.capturedFile;
}

void frmCam::cmdOK_Click() {
    const QImage frame = camera->currentFrame();
    if (frame.isNull())
        return;
    // The snapshot passes through the clipboard, which keeps the frame.
    if (QClipboard* clip = QGuiApplication::clipboard()) {
        clip->clear();
        clip->setImage(frame);
    }
    if (!saveCamCapture(frame))
        return;
    camera->close();
    capturedFile = camCaptureFile();
    capturedPicture = QImage(capturedFile);
    emit photoTaken(capturedPicture, capturedFile);
    accept();
}

void frmCam::cmdCancel_Click() {
    camera->close();
    reject();
}

void frmCam::done(int result) {
    // Every way of closing, the close box included, lets the camera go.
    camera->close();
    QDialog::done(result);
}

}  // namespace common
