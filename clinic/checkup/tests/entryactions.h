#pragma once
// What a user does in the check-up entry window, for the window's tests.
#include "clinic/checkup/frmSJ.h"
#include "clinic/register/register.h"
#include "platform/grid/grid.h"
#include "testsupport/responder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace checkuptest {

// The user searches the card number in the picker and chooses the row.
inline void pick(testsupport::ScriptedResponder& r, clinic::frmSJ& w, const QString& cardNo) {
    r.onDialog([cardNo](QDialog* d) {
        auto* p = dynamic_cast<common::frmSelUser*>(d);
        ASSERT_NE(p, nullptr);
        p->txtNo->setText(cardNo);
        p->cmdSearch->click();
        p->gridChild->setCurrentCell(1, 1);
        p->cmdOK->click();
    });
    w.cmdSearchNo->click();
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
