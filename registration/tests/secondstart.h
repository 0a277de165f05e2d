#pragma once
// How the second programs of the tests start: as pelrico's main starts it
// (--pelrico among the arguments) or as pelmora's, on the install folder,
// settings and server of the test that runs them.
#include "clinic/app/program.h"
#include "platform/settings/appfolder.h"
#include "registration/modMain.h"

#include <QApplication>
#include <QStringList>

namespace secondstart {

inline void startAsClinicProgram(const QStringList& arguments) {
    const bool pelrico = arguments.contains(QStringLiteral("--pelrico"));
    QApplication::setApplicationName(QString::fromLatin1(pelrico ? "pelrico" : "pelmora"));
    platform::ensureAppFolder();
    if (pelrico)
        registration::startPelrico();
    else
        clinic::startPelmora();
}

}  // namespace secondstart
