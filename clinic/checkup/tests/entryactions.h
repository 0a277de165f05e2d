#pragma once
// What a user does in the check-up entry window, for the window's tests.
#include "clinic/checkup/frmSJ.h"
#include "clinic/register/register.h"
#include "clinic/testing/childpicker.h"
#include "platform/grid/grid.h"
#include "testsupport/responder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace checkuptest {

// The user searches the card number in the picker and chooses the row.
inline void pick(testsupport::ScriptedResponder& r, clinic::frmSJ& w, const QString& cardNo) {
    clinic::testing::pickChild(r, cardNo, w.cmdSearchNo);
}

// A user typing into a cell: a click makes it the current cell, then the
// editor, the text, and leaving the cell.
inline void type(platform::Grid* g, int r, int c, const QString& text) {
    g->setCurrentCell(r, c);
    ASSERT_TRUE(g->editCell(r, c)) << r << "," << c;
    auto* e = qobject_cast<QLineEdit*>(g->editor());
    ASSERT_NE(e, nullptr);
    e->setText(text);
    g->commitEditor();
}

}  // namespace checkuptest
