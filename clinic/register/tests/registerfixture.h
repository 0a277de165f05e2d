#pragma once
#include "common/childregister.h"
#include "clinic/register/register.h"
#include "clinic/testing/connectedtest.h"

#include <QImage>
#include <QTemporaryDir>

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

// A small picture in the folder under that name, as staff choose a photo
// file; empty when it could not be written.
inline QString writePicture(const QTemporaryDir& dir, const QString& name) {
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString path = dir.filePath(name);
    return img.save(path, "PNG") ? path : QString();
}

}  // namespace registertest
