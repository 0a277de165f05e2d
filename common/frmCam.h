#pragma once
#include <QDialog>
#include <QImage>
#include <QString>

class QPushButton;

namespace platform {
class Camera;
}

namespace common {

// The file that holds the last camera snapshot as a bitmap: private to the
// user (a folder of mode 0700 in the install folder, the file mode 0600),
// replaced by every snapshot.
QString camCaptureFile();

// Saves the picture as a bitmap at camCaptureFile(). Refuses (false) when
// that name is a link or anything but the user's own regular file, so no
// other file is ever written through it.
bool saveCamCapture(const QImage& picture);

// The camera window "拍照": the live picture of the first camera, a
// snapshot button and a close button.
class frmCam : public QDialog {
    Q_OBJECT
public:
    explicit frmCam(QWidget* parent = nullptr);
    ~frmCam() override;

    // Shows the window modally over parent and returns the bitmap file of
    // the snapshot, or an empty text when the window was closed without one.
    // Without a camera it says so and opens nothing.
    static QString capture(QWidget* parent, QImage* picture = nullptr);

    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QWidget* PicCapture;
    platform::Camera* camera;

    // Connects the first camera; false (and the message) when there is none.
    bool load();
    // Takes one frame, leaves it on the clipboard, saves it, hands it back
    // and closes the window. On any failure the window stays open without a
    // message.
    void cmdOK_Click();
    void cmdCancel_Click();

    // The snapshot handed back: the file and the picture; empty until taken.
    QString capturedFile;
    QImage capturedPicture;

    void done(int result) override;

signals:
    // The picture and its file, for the opener's photo controls.
    void photoTaken(const QImage& picture, const QString& file);
};

}  // namespace common
