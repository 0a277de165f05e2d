// A navigation tree shows long names whole: never elided, scrolled sideways
// in a narrow pane, also after nodes are added, opened or renamed once the
// window is up; and the width a pane needs to show them without scrolling.
#include "common/treetexts.h"
#include "testsupport/layoutcheck.h"

#include <QApplication>
#include <QScrollBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kSchool = QStringLiteral("沐城市实验幼儿园东园分园（滨江路）");
const QString kClass = QStringLiteral("2022 ~ 2025一班:已离园(双击)");

// A page window's pane: a tree 160 pixels wide, as vistrel's and the clinic
// programs' are, with two levels of nodes under a root.
struct Pane {
    QWidget window;
    QTreeWidget* tree = new QTreeWidget(&window);
    QTreeWidgetItem* root = nullptr;

    explicit Pane(bool whole) {
        window.resize(300, 240);
        tree->setGeometry(8, 8, 160, 220);
        tree->setHeaderHidden(true);
        if (whole)
            common::showTextsWhole(tree);
        root = new QTreeWidgetItem(tree, {QStringLiteral("各班儿童管理")});
    }
    QTreeWidgetItem* add(QTreeWidgetItem* parent, const QString& text) {
        return new QTreeWidgetItem(parent, {text});
    }
    void settle() {
        window.show();
        QApplication::processEvents();
    }
};

TEST(TreeTexts, LongNamesShowWholeWhenTheTreeScrollsSideways) {
    struct Case {
        const char* what;
        std::function<void(Pane&)> change;
    };
    const Case cases[] = {
        {"built before the window shows",
         [](Pane& p) {
             p.add(p.add(p.root, kSchool), kClass);
             p.tree->expandAll();
         }},
        {"nodes added once the window shows",
         [](Pane& p) {
             p.root->setExpanded(true);
             p.settle();
             QTreeWidgetItem* school = p.add(p.root, kSchool);
             school->setExpanded(true);
             p.add(school, kClass);
         }},
        {"a branch opened once the window shows",
         [](Pane& p) {
             QTreeWidgetItem* school = p.add(p.root, QStringLiteral("东园"));
             p.add(school, kClass);
             p.root->setExpanded(true);
             p.settle();
             school->setExpanded(true);
         }},
        {"a node renamed once the window shows",
         [](Pane& p) {
             QTreeWidgetItem* school = p.add(p.root, QStringLiteral("东园"));
             p.root->setExpanded(true);
             p.settle();
             school->setText(0, kSchool);
         }},
        {"the tree cleared and built again",
         [](Pane& p) {
             p.root->setExpanded(true);
             p.settle();
             p.tree->clear();
             QTreeWidgetItem* root = p.add(p.tree->invisibleRootItem(), QStringLiteral("各班儿童管理"));
             root->setExpanded(true);
             p.add(root, kClass);
         }},
    };
    for (const Case& c : cases) {
        Pane pane(true);
        c.change(pane);
        pane.settle();
        // The names are longer than the pane: the tree must scroll to them.
        EXPECT_GT(pane.tree->horizontalScrollBar()->maximum(), 0) << c.what;
        EXPECT_EQ(testsupport::cutTexts(&pane.window), QStringList()) << c.what;
        EXPECT_EQ(pane.tree->textElideMode(), Qt::ElideNone) << c.what;
    }

    // The same pane as Qt makes it cuts the name.
    Pane plain(false);
    plain.add(plain.root, kSchool);
    plain.tree->expandAll();
    plain.settle();
    EXPECT_EQ(testsupport::cutTexts(&plain.window), QStringList{"QTreeWidget[0]: " + kSchool});
}

TEST(TreeTexts, APaneAsWideAsTheTextsNeedShowsThemWithEveryBranchOpen) {
    for (const bool decorated : {true, false}) {
        Pane pane(true);
        pane.tree->setRootIsDecorated(decorated);
        for (int i = 0; i < 20; ++i)
            pane.add(pane.add(pane.root, QStringLiteral("分组%1").arg(i)), i == 19 ? kSchool : QStringLiteral("短"));
        // Measured with every branch closed, as the window is built.
        const int width = common::wholeTextsWidth(pane.tree);
        pane.tree->expandAll();
        pane.tree->resize(width, pane.tree->height());
        pane.window.resize(width + 16, pane.window.height());
        pane.settle();
        ASSERT_GT(pane.tree->verticalScrollBar()->maximum(), 0) << decorated;
        EXPECT_EQ(pane.tree->horizontalScrollBar()->maximum(), 0) << decorated;
        EXPECT_EQ(testsupport::cutTexts(&pane.window), QStringList()) << decorated;
        // A pixel less and it would have to scroll.
        pane.tree->resize(width - 1, pane.tree->height());
        QApplication::processEvents();
        EXPECT_GT(pane.tree->horizontalScrollBar()->maximum(), 0) << decorated;
    }
}

}  // namespace
