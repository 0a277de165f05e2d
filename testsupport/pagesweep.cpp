#include "testsupport/pagesweep.h"

#include "platform/browser/browser.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/layoutcheck.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace browsertest {

void PageSweep::expectWhole(platform::Browser& browser, const QString& where) {
    ASSERT_TRUE(waitLoaded(browser)) << where.toStdString();
    const QString page = where + " " + browser.snapshot().title;
    EXPECT_EQ(brokenCellTexts(browser), QStringList()) << page.toStdString();
    checked << page;
    if (qEnvironmentVariableIsSet("VANTO_SCREENSHOTS")) {
        // The page as it was drawn, once the engine has painted it.
        waitUntil([] { return false; }, 300);
        testsupport::screenshot(browser.window(), QStringLiteral("page-%1").arg(checked.size()));
    }
}

void PageSweep::sweepTree(QTreeWidget* tree, platform::Browser& browser, const std::function<void()>& open,
                          const std::function<bool(const QString& key)>& skip) {
    // By key: a node may rebuild the tree.
    QStringList keys;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        keys << (*it)->data(0, Qt::UserRole).toString();
    for (const QString& key : keys) {
        if (skip && skip(key))
            continue;
        QTreeWidgetItem* node = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it && !node; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == key)
                node = *it;
        if (!node)
            continue;
        const QString where = tree->window()->windowTitle() + " [" + node->text(0) + "]";
        tree->setCurrentItem(node);
        open();
        if (!browser.isLoading())
            continue;
        expectWhole(browser, where);
        editFirstRecord(browser);
    }
}

void PageSweep::editFirstRecord(platform::Browser& browser) {
    for (const platform::PageElement& el : browser.snapshot().elements)
        if (el.tagName == QLatin1String("A") && el.id.startsWith(QLatin1String("editID"))) {
            const QString where = browser.window()->windowTitle() + " [" + el.id + "]";
            userClick(browser, el.id);
            ASSERT_TRUE(waitUntil([&] { return browser.isLoading(); }, 10000)) << where.toStdString();
            expectWhole(browser, where);
            return;
        }
}

}  // namespace browsertest
