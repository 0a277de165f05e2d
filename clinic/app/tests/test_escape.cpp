// Escape in pelmora's windows, started from Main on the demo database and
// sent to each window as the keyboard sends it: no window of the program has
// a cancel button, so none closes on it, and each keeps what was typed into
// it. An Escape that a picker or a cell editor takes drops only that entry.
// (The error window, which does close on it, is a window of every program:
// common/tests.)
#include "clinic/app/tests/pelmoratest.h"
#include "clinic/catalogue/checkupeditors.h"
#include "clinic/catalogue/listeditors.h"
#include "clinic/checkup/frmSJ.h"
#include "clinic/checkup/tests/entryactions.h"
#include "clinic/checkuplists/frmETList.h"
#include "clinic/checkuplists/frmTJGZ.h"
#include "clinic/checkuplists/frmTJH.h"
#include "clinic/core/frmWEB.h"
#include "clinic/core/frmWEB_C.h"
#include "clinic/core/mdiFrmMain.h"
#include "clinic/core/pagewindows.h"
#include "clinic/register/frmHK.h"
#include "clinic/register/frmUserEdit.h"
#include "clinic/register/register.h"
#include "common/frmSelUser.h"
#include "common/frmUser.h"
#include "platform/grid/grid.h"
#include "testsupport/datekeys.h"
#include "testsupport/gridkeys.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testsupport::EscapeCase;
using testsupport::ScriptedResponder;
using testsupport::typeInto;

using PelmoraEscape = PelmoraTest;

// Casts a plain QWidget to the window class a case expects. A wrong class is recorded as a failure
// and null comes back; EXPECT is used because gtest's ASSERT macros return without a value and so
// cannot stand in a function that returns one.
template <class W>
W* as(QWidget* w) {
    auto* typed = dynamic_cast<W*>(w);
    EXPECT_NE(typed, nullptr);
    return typed;
}

// Returns a factory, not a window: the arguments are copied into the closure and W is constructed
// only when the factory is called, so building the table of cases opens nothing.
template <class W, class... Args>
std::function<std::unique_ptr<QWidget>()> made(Args... args) {
    return [args...]() -> std::unique_ptr<QWidget> {
        auto w = std::make_unique<W>(args...);
        // The check is made at compile time for each W: a class without a Form_Load callable with
        // no arguments still compiles, and is returned as its constructor left it.
        if constexpr (requires { w->Form_Load(); })
            w->Form_Load();
        return w;
    };
}

// Types into cell (r, c) by keys and ends with Enter: the value is the cell's.
void typeCell(platform::Grid* g, int r, int c, const QString& text) {
    g->setCurrentCell(r, c);
    typeInto(g->table(), text);
    // Enter goes to the top-level window's handle, not to the grid, so it reaches whatever holds
    // the focus, here the cell's editor. The window must have been shown first, since
    // windowHandle() is null until a native window exists.
    QTest::keyClick(g->window()->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(g->cellText(r, c), text);
}

// Types into cell (r, c) by keys and leaves the editor open, the entry not
// yet the cell's; the Escape that follows drops it.
void typeCellOpen(platform::Grid* g, int r, int c, const QString& text) {
    g->setCurrentCell(r, c);
    typeInto(g->table(), text);
    // Proves that the entry is still pending. Without an open editor the Escape that follows would
    // have nothing to drop, and the later check of the cell would prove nothing.
    EXPECT_NE(g->editor(), nullptr);
}

// Both halves are needed: the editor must be gone, and the cell must hold its earlier text. An
// Escape that stored the entry would also close the editor, but would leave "12" where "" is
// expected.
void expectClosedEditor(platform::Grid* g, int r, int c, const QString& text) {
    EXPECT_EQ(g->editor(), nullptr);
    EXPECT_EQ(g->cellText(r, c), text);
}

// Windows that are not dialogs are tried directly; the others run through a table, each row giving
// a name, a factory, the typing before Escape and the checks after it. The closures hold r and boy
// by reference, so both must outlive the table.
TEST_F(PelmoraEscape, NoWindowClosesOnEscapeAndEveryOneKeepsWhatWasTyped) {
    ScriptedResponder r;
    clinic::frmWEB* page = start();
    ASSERT_TRUE(page);
    clinic::mdiFrmMain* main = clinic::mainWindowIfAny();
    ASSERT_TRUE(main);
    // The child's number is looked up by name, so the test depends on the demo child being there
    // and not on the number it was given.
    const QString boy = scalar("SELECT sNo FROM childsjtab WHERE sName = '张子轩'");
    ASSERT_FALSE(boy.isEmpty());

    // The windows that are no dialog: Escape has nothing to close there.
    for (QWidget* w : std::initializer_list<QWidget*>{main, page}) {
        SCOPED_TRACE(w->metaObject()->className());
        testsupport::pressEscape(w);
        EXPECT_TRUE(w->isVisible());
    }

    const EscapeCase cases[] = {
        {"frmSJ",
         made<clinic::frmSJ>(),
         [&](QWidget* w) {
             auto* e = as<clinic::frmSJ>(w);
             checkuptest::pick(r, *e, boy);
             // Ended with Enter, so 92.5 belongs to the cell before Escape comes and must survive
             // it, unlike the entry left open in row 2 below.
             typeCell(e->gridSZFY, 1, 2, "92.5");
             typeInto(e->combJKJY, "duoyundong");
             // A weight still in its editor: Escape drops that entry only.
             typeCellOpen(e->gridSZFY, 2, 2, "12");
         },
         [&](QWidget* w) {
             auto* e = as<clinic::frmSJ>(w);
             expectClosedEditor(e->gridSZFY, 2, 2, "");
             EXPECT_EQ(e->txtNo->text(), boy);
             EXPECT_EQ(e->gridSZFY->cellText(1, 2), "92.5");
             EXPECT_EQ(e->combJKJY->currentText(), "duoyundong");
             // Nothing being typed now: the window still stays.
             testsupport::pressEscape(w);
             // The first Escape was used up by the open cell editor. This second one finds no
             // editor, so it is the one that shows the entry window itself does not close.
             EXPECT_TRUE(w->isVisible());
             EXPECT_EQ(e->gridSZFY->cellText(1, 2), "92.5");
         }},
        {"frmSelUser (the child picker)",
         made<common::frmSelUser>(),
         [](QWidget* w) { typeInto(as<common::frmSelUser>(w)->txtNo, "C10"); },
         [](QWidget* w) { EXPECT_EQ(as<common::frmSelUser>(w)->txtNo->text(), "C10"); }},
        {"frmUser (registration)",
         made<common::frmUser>(clinic::childFormVariant()),
         [](QWidget* w) {
             // Two boxes are filled so that the one which has already lost the focus is checked as
             // well as the one being typed in when Escape comes.
             typeInto(as<common::frmUser>(w)->txtNo, "C9001");
             typeInto(as<common::frmUser>(w)->txtHeight, "50.5");
         },
         [](QWidget* w) {
             EXPECT_EQ(as<common::frmUser>(w)->txtNo->text(), "C9001");
             EXPECT_EQ(as<common::frmUser>(w)->txtHeight->text(), "50.5");
         }},
        {"frmUserEdit",
         [&]() -> std::unique_ptr<QWidget> {
             // Written out instead of using made(), because the child's number has to be set after
             // Form_Load and before the typing starts.
             auto w = std::make_unique<clinic::frmUserEdit>();
             w->Form_Load();
             w->txtNo->setText(boy);
             return w;
         },
         [](QWidget* w) { typeInto(as<clinic::frmUserEdit>(w)->txtTel, "13800000000"); },
         [&](QWidget* w) {
             // Typed after the number the register holds.
             EXPECT_TRUE(as<clinic::frmUserEdit>(w)->txtTel->text().endsWith("13800000000"));
             EXPECT_EQ(as<clinic::frmUserEdit>(w)->txtNo->text(), boy);
         }},
        {"frmHK (card replacement)",
         made<clinic::frmHK>(),
         [](QWidget* w) { typeInto(as<clinic::frmHK>(w)->txtNewNo, "C8001"); },
         [](QWidget* w) { EXPECT_EQ(as<clinic::frmHK>(w)->txtNewNo->text(), "C8001"); }},
        {"frmTJH (history)",
         made<clinic::frmTJH>(),
         [](QWidget* w) { typeInto(as<clinic::frmTJH>(w)->txtNo, "C10"); },
         [](QWidget* w) { EXPECT_EQ(as<clinic::frmTJH>(w)->txtNo->text(), "C10"); }},
        {"frmTJGZ (follow-up), a date half typed",
         made<clinic::frmTJGZ>(),
         [](QWidget* w) {
             auto* f = as<clinic::frmTJGZ>(w);
             // A known date to fall back to. The keys "2025-0" stop inside the month, so the entry
             // is incomplete; Escape must bring back the whole of 2024-03-05, not a mixture such
             // as 2025-03-05.
             f->dtStart->setDate(QDate(2024, 3, 5));
             testsupport::clickDatePart(f->dtStart, 0);
             testsupport::typeKeys("2025-0");
         },
         [](QWidget* w) { EXPECT_EQ(as<clinic::frmTJGZ>(w)->dtStart->date(), QDate(2024, 3, 5)); }},
        {"frmETList (children)",
         made<clinic::frmETList>(),
         [](QWidget* w) { typeInto(as<clinic::frmETList>(w)->txtNo, "C10"); },
         [](QWidget* w) { EXPECT_EQ(as<clinic::frmETList>(w)->txtNo->text(), "C10"); }},
        {"frmData (value lists)",
         made<clinic::frmData>(),
         [](QWidget* w) {
             auto* d = as<clinic::frmData>(w);
             // Rows count from 0, so cell (1, 1) exists only with at least two rows. A failed
             // ASSERT leaves just this lambda, not the whole test.
             ASSERT_GE(d->gridData->rows(), 2);
             typeCell(d->gridData, 1, 1, "xinzhi");
         },
         [](QWidget* w) { EXPECT_EQ(as<clinic::frmData>(w)->gridData->cellText(1, 1), "xinzhi"); }},
        {"frmSchool (kindergartens)",
         made<clinic::frmSchool>(),
         [](QWidget* w) {
             typeInto(as<clinic::frmSchool>(w)->txtName, "xinyuan");
             typeInto(as<clinic::frmSchool>(w)->txtCode, "xy01");
         },
         [](QWidget* w) {
             EXPECT_EQ(as<clinic::frmSchool>(w)->txtName->text(), "xinyuan");
             EXPECT_EQ(as<clinic::frmSchool>(w)->txtCode->text(), "xy01");
         }},
        {"frmTJNL (check-up ages)",
         [] { return std::make_unique<clinic::frmTJNL>(); },
         [](QWidget* w) { typeCell(as<clinic::frmTJNL>(w)->gridTJNL, 1, 2, "manyue"); },
         [](QWidget* w) { EXPECT_EQ(as<clinic::frmTJNL>(w)->gridTJNL->cellText(1, 2), "manyue"); }},
        {"frmTJJZ (vaccination rules), a cell still in its editor",
         [] { return std::make_unique<clinic::frmTJJZ>(); },
         [](QWidget* w) {
             auto* v = as<clinic::frmTJJZ>(w);
             // One cell is finished with Enter and its neighbour left in its editor, so a single
             // Escape must keep the first and drop the second.
             typeCell(v->gridTJNL, 1, 3, "kajiemiao");
             typeCellOpen(v->gridTJNL, 1, 4, "di2ji");
         },
         [](QWidget* w) {
             auto* v = as<clinic::frmTJJZ>(w);
             EXPECT_EQ(v->gridTJNL->cellText(1, 3), "kajiemiao");
             EXPECT_EQ(v->gridTJNL->editor(), nullptr);
             // Only inequality is checked, since the cell may already hold a value from the demo
             // database; what matters is that the dropped entry did not get in.
             EXPECT_NE(v->gridTJNL->cellText(1, 4), "di2ji");
         }},
        {"frmTJJY (guidance texts)",
         [] { return std::make_unique<clinic::frmTJJY>(); },
         [](QWidget* w) {
             auto* g = as<clinic::frmTJJY>(w);
             g->gridTJNL->setCurrentCell(5, 1);
             // The click handler is called directly, in place of a mouse click on row 5, and
             // before the typing, so that the text goes in after the row has been chosen.
             g->gridTJNL_Click();
             // The box may already hold text for that row, which is why the check afterwards looks
             // for the typed words inside it and not for an exact match.
             typeInto(g->txtInfo[0], "huidu zhan");
         },
         [](QWidget* w) { EXPECT_TRUE(as<clinic::frmTJJY>(w)->txtInfo[0]->toPlainText().contains("huidu zhan")); }},
        {"frmWEB_C (report window)", [] { return std::make_unique<clinic::frmWEB_C>(); }},
    };
    // The report window's row has no typing and no checks of its own, so those two members stay
    // empty for it.
    for (const EscapeCase& c : cases)
        testsupport::expectEscape(c);
    // Escape must also be silent: a message put up by any of the windows would be listed here, and
    // the failure prints the texts joined by "|".
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

}  // namespace
