// Escape in nutrane's windows, the program started from Main: none has a
// cancel button, so none closes on it, and each keeps what was typed into
// it: the main window, the child picker, the history windows, the food
// library and the infant feeding guide's editor, whose text area is typed
// into in the real browser. (The error window, which closes on it, is one of
// the shared windows of common/tests.)
#include "nutrition/core/frmH.h"
#include "nutrition/core/frmSJ.h"
#include "common/frmSelUser.h"
#include "nutrition/core/reportwindow.h"
#include "nutrition/core/state.h"
#include "nutrition/diet/frmSelOnlyFood.h"
#include "nutrition/diet/mod_yy_sw.h"
#include "nutrition/testing/nutranetest.h"
#include "platform/browser/browser.h"
#include "platform/grid/grid.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"

#include <QLineEdit>
#include <QWebEngineView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace nutrition;
using common::frmSelUser;
using testsupport::ScriptedResponder;
using testsupport::typeInto;

namespace {

class NutraneEscape : public nutrition::testing::NutraneTest {
protected:
    // The engine is prepared here, before a test can open the guide editor, which holds a web
    // view.
    void SetUp() override {
        NutraneTest::SetUp();
        browsertest::prepareEngineEnvironment();
        registerFoodLibrary();
    }
};

// Visibility is read with a check that does not stop the test, so one window that closes still
// leaves the later ones to be looked at.
void expectStaysOpen(QWidget* w) {
    testsupport::pressEscape(w);
    EXPECT_TRUE(w->isVisible());
}

// Each block types first, presses Escape and then reads the same field again, so a window that
// stays open but clears its input fails too. The main window must survive to the end: it is the
// parent of the pickers, and its buttons open the last two windows.
TEST_F(NutraneEscape, NoWindowClosesOnEscapeAndEveryOneKeepsWhatWasTyped) {
    ASSERT_FALSE(runMain());
    frmSJ* main = waitForMainWindow();
    ASSERT_TRUE(main);
    ScriptedResponder r;
    {
        SCOPED_TRACE("frmSJ");
        typeInto(main->txtHeight, "85.5");
        typeInto(main->txtWeight, "12.5");
        expectStaysOpen(main);
        EXPECT_EQ(main->txtHeight->text(), "85.5");
        EXPECT_EQ(main->txtWeight->text(), "12.5");
    }
    {
        SCOPED_TRACE("frmSelUser");
        frmSelUser picker(main);
        picker.show();
        typeInto(picker.txtNo, "C10");
        expectStaysOpen(&picker);
        EXPECT_EQ(picker.txtNo->text(), "C10");
    }
    for (int type : {0, 1}) {
        SCOPED_TRACE(type ? "frmH (diet surveys)" : "frmH (guidance)");
        frmH history(type, main);
        history.show();
        typeInto(history.txtNameSearch, "wang");
        expectStaysOpen(&history);
        EXPECT_EQ(history.txtNameSearch->text(), "wang");
    }
    {
        SCOPED_TRACE("frmSelOnlyFood (the food library)");
        main->cmdCYFood->click();
        auto* library = qobject_cast<frmSelOnlyFood*>(st().foodLibraryWindow.data());
        ASSERT_TRUE(library);
        typeInto(library->txtSearchFood, "niunai");
        expectStaysOpen(library);
        EXPECT_EQ(library->txtSearchFood->text(), "niunai");
        // The library is not a local of this block as the earlier windows are, so it has to be
        // closed by hand before the guide editor opens.
        library->close();
    }
    {
        SCOPED_TRACE("frmWEB_C (0岁进餐设置)");
        // A known text to start from: with "milk" typed after it, the area must read "guidemilk".
        st().age0Guide = "guide";
        // Both results are carried out of the handler, because the window is gone by the time they
        // are checked. A failed ASSERT leaves only the handler, and then this stays false and the
        // check after the click fails.
        bool stayed = false;
        QVariant typed;
        r.onDialog([&](QDialog* d) {
            auto* w = qobject_cast<frmWEB_C*>(d);
            ASSERT_TRUE(w);
            // The button's id must be bound and the page idle first, or the clicks below could
            // reach a page that is not ready.
            ASSERT_TRUE(browsertest::waitUntil(
                [&] { return w->boundIds().contains("updateAge0OKID") && w->WebEdit->isIdle(); }));
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w));
            // A click into the text area where it is drawn, then the caret
            // after its text.
            const QVariantList at = browsertest::runInPage(*w->WebEdit,
                                                           "var r = document.getElementById('age0JCID')"
                                                           ".getBoundingClientRect(); [r.left + 20, r.top + 20]")
                                        .toList();
            ASSERT_EQ(at.size(), 2);
            const QPoint inView(at[0].toInt(), at[1].toInt());
            // The rectangle is measured from the view's corner, while the click goes to the whole
            // window, so the point is mapped from one to the other.
            QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              w->WebEdit->view()->mapTo(w, inView));
            ASSERT_TRUE(browsertest::waitUntil([&] {
                return browsertest::runInPage(*w->WebEdit, "document.activeElement.id").toString() == "age0JCID";
            }, 10000));
            // The click may have put the caret inside the word, which would give something like
            // "guimilkde".
            browsertest::runInPage(*w->WebEdit, "var t = document.getElementById('age0JCID');"
                                                "t.setSelectionRange(t.value.length, t.value.length); true");
            const auto value = [&] {
                return browsertest::runInPage(*w->WebEdit, "document.getElementById('age0JCID').value").toString();
            };
            // Going over a std::string gives four keys; the bare literal would add its closing
            // zero as a fifth.
            for (const char ch : std::string("milk"))
                QTest::keyClick(w->windowHandle(), ch);
            // Keys reach the page with a delay, so all four must have arrived before Escape is
            // pressed.
            ASSERT_TRUE(browsertest::waitUntil([&] { return value() == "guidemilk"; }, 10000)) << value().toStdString();
            testsupport::pressEscape(w);
            // A close set off by the key could come late, so events run for 200 ms before
            // visibility is read.
            QTest::qWait(200);
            stayed = w->isVisible();
            typed = value();
            // And what was typed is what the page's button stores.
            browsertest::ClickRecorder clicks(*w->WebEdit);
            browsertest::userClick(*w->WebEdit, "updateAge0OKID");
            ASSERT_TRUE(clicks.waitForClicks(1));
            ASSERT_TRUE(browsertest::waitUntil([&] { return !r.texts().isEmpty(); }));
            // The success message has arrived by now, so ending the editor cannot cut the store
            // short.
            w->reject();
        });
        main->cmdSZ->click();
        EXPECT_TRUE(stayed);
        EXPECT_EQ(typed.toString(), "guidemilk");
        EXPECT_EQ(scalar("SELECT sParamValue FROM appParamTab WHERE sParamName='age0JC'"), "guidemilk");
        EXPECT_EQ(r.texts(), QStringList{"更新成功！"});
    }
}

}  // namespace
