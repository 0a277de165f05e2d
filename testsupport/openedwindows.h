#pragma once
// Windows opened one after another on a database that holds values a
// program cannot use: what each showed, and the check that every error
// window among them is the one that names a stored value (without the
// repair button: the tables are sound).
#include "testsupport/responder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace testsupport {

struct OpenedWindow {
    QString window;
    bool opened = false;       // a modal window came, or a window of its own was left shown
    QStringList errorReports;  // each error window's report
    bool repairOffered = false;  // by one of the error windows
    QStringList said;            // the messages shown meanwhile
};

// Runs open (a click or a call as the program opens the window), noting and
// closing every error window it shows; the first other modal window is the
// window, rejected once it is seen (an error window may come before it or
// from it); a top-level window that open left shown is closed. A program
// ended meanwhile is a failure.
OpenedWindow openNoting(ScriptedResponder& r, const QString& name, const std::function<void()>& open);

// Notes every error window that start shows (the program's start, or a
// window that stays open: one whose closing ends the program), as the
// window name.
OpenedWindow startNoting(ScriptedResponder& r, const std::function<void()>& start,
                         const QString& name = QStringLiteral("(start)"));

// Each error window of the windows is the one of stored values the program
// cannot use, without the repair button; with VANTO_WALK_REPORT set, prints
// the extreme, the columns set and what each window showed.
void expectOnlyUnusableValuesNamed(const QList<OpenedWindow>& windows, const QString& extreme,
                                   const QStringList& set);

}  // namespace testsupport
