#pragma once
#include "common/frmErr.h"
#include "testsupport/responder.h"

#include <QDialog>
#include <QLabel>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace testsupport {

// What the error window showed: its report, its note and whether it offered
// the database repair.
struct ErrorWindowSeen {
    QString report, note;
    bool repairOffered = true;
};

// The next modal window is expected to be the error window: what it shows
// goes into seen (which must outlive it), and it is closed.
inline void onErrorWindow(ScriptedResponder& r, ErrorWindowSeen& seen,
                          std::function<void(common::frmErr*)> alsoCheck = {}) {
    r.onDialog([&seen, alsoCheck](QDialog* d) {
        auto* w = qobject_cast<common::frmErr*>(d);
        ASSERT_TRUE(w);
        seen.report = w->reportText;
        seen.note = w->Label1->text();
        seen.repairOffered = w->cmdDBR != nullptr;
        if (alsoCheck)
            alsoCheck(w);
        d->reject();
    });
}

}  // namespace testsupport
