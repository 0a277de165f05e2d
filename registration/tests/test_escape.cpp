// Escape in pelrico's windows, the program started from its start function:
// the windows its tree opens, each as the tree opens it (modally), keep what
// was typed into them and stay open; so do its main window and page window.
#include "clinic/testing/pagewindowtest.h"
#include "registration/tests/pelricotest.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedResponder;

class PelricoEscape : public PelricoTest {
protected:
    void SetUp() override {
        PelricoTest::SetUp();
        clinic::testing::loadDemoDatabase(admin());
    }
};

// The first text box of the window that takes typing.
QLineEdit* firstTextBox(QWidget* window) {
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        const bool partOfAnother = qobject_cast<QAbstractSpinBox*>(e->parentWidget()) ||
                                   qobject_cast<QComboBox*>(e->parentWidget());
        if (!partOfAnother && e->isVisible() && e->isEnabled() && !e->isReadOnly())
            return e;
    }
    return nullptr;
}

TEST_F(PelricoEscape, TheWindowsOfItsTreeStayOpenWithWhatWasTyped) {
    ScriptedResponder r;
    clinic::frmWEB* page = pelricotest::start();
    ASSERT_TRUE(page);
    for (QWidget* w : std::initializer_list<QWidget*>{clinic::mainWindowIfAny(), page}) {
        SCOPED_TRACE(w->metaObject()->className());
        testsupport::pressEscape(w);
        EXPECT_TRUE(w->isVisible());
    }
    const char* const nodes[][2] = {
        {"item1=2&item2=1", "儿童建档"},     {"item1=2&item2=2", "儿童档案修改"}, {"item1=2&item2=3", "换卡或补卡"},
        {"item1=2&item2=4", "儿童档案列表"}, {"item1=3&item2=4", "常用数据设置"},
    };
    for (const auto& [key, title] : nodes) {
        SCOPED_TRACE(title);
        bool stayed = false, kept = false;
        r.onDialog([&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8(title));
            QLineEdit* box = firstTextBox(d);
            if (box)
                testsupport::typeInto(box, "C7001");
            testsupport::pressEscape(d);
            stayed = d->isVisible();
            kept = !box || box->text().endsWith("C7001");
            d->reject();
        });
        QTreeWidgetItem* item = clinic::testing::treeNode(page->webTree, key);
        ASSERT_TRUE(item);
        page->webTree->setCurrentItem(item);
        emit page->webTree->itemDoubleClicked(item, 0);
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(kept);
    }
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

}  // namespace
