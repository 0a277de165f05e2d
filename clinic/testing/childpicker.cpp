/*
 * Answers the child picker from a test by driving its own controls, from search to OK.
 */
#include "clinic/testing/childpicker.h"

#include "common/frmSelUser.h"
#include "platform/grid/grid.h"
#include "testsupport/responder.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace clinic::testing {

void pickChild(testsupport::ScriptedResponder& r, const QString& cardNo, QAbstractButton* opener) {
    // Queued before the click, because the dialog it opens needs its answer already waiting.
    r.onDialog([cardNo](QDialog* d) {
        auto* p = dynamic_cast<common::frmSelUser*>(d);
        ASSERT_NE(p, nullptr);
        p->txtNo->setText(cardNo);
        p->cmdSearch->click();
        p->gridChild->setCurrentCell(1, 1);
        p->cmdOK->click();
    });
    opener->click();
}

}  // namespace clinic::testing
