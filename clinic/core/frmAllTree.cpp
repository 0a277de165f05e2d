/*
 * Fills the navigation tree of the current page window and returns the HTML that goes with it. A
 * builder clears the tree and adds nodes parent first, because a child is hung under a node looked
 * up by its key. The key is itself a query string, such as item1=1&item2=2, kept in the node's
 * user data; the page window parses it again when the node is double-clicked. The builders reach
 * the window, the database and the check-up items through the shared program state.
 * registerPageWindows enters them in the procedure table, so it has to run before a page window
 * loads.
 */
#include "clinic/core/frmAllTree.h"

#include "clinic/core/frmWEB.h"
#include "clinic/core/modMain.h"
#include "clinic/core/pagewindows.h"
#include "clinic/core/state.h"
#include "common/html.h"
#include "platform/base/apperror.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace clinic {

using platform::AppError;

namespace {

// Visits the nodes of all levels, closed branches included, and compares keys exactly, letter case
// too. Each node added costs at least one such walk, so the time to fill a tree grows with the
// square of its nodes.
QTreeWidgetItem* findNode(QTreeWidget* tree, const QString& key) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == key)
            return *it;
    return nullptr;
}

// 1 is the open folder and 2 the closed one; other numbers, such as the 3 that the builders pass,
// get the file icon.
QIcon nodeImage(int image) {
    QStyle* s = QApplication::style();
    switch (image) {
    case 1:
        return s->standardIcon(QStyle::SP_DirOpenIcon);
    case 2:
        return s->standardIcon(QStyle::SP_DirClosedIcon);
    default:
        return s->standardIcon(QStyle::SP_FileIcon);
    }
}

// Root lines: lines join the top-level nodes too.
void setRootLines(QTreeWidget* tree, bool on) { tree->setRootIsDecorated(on); }

}  // namespace

QTreeWidget* currentPageTree() {
    AppState& st = state();
    // An index without a window gives a null pointer here, which the check turns into error 91
    // before the tree is touched.
    frmWEB* w = st.webForms.value(st.currentWebIndex);
    if (!w)
        throw AppError(91, QStringLiteral("frmAllTree"), QStringLiteral("对象变量或 With 块变量未设置"));
    return w->webTree;
}

QString checkupWelcomePage() {
    return common::htmlHead(QStringLiteral("散居儿童体检"), QString(), QString(), 90, QStringLiteral("#F7F7F7"),
                            false, false) +
           QStringLiteral("欢迎进入“散居儿童健康体检”系统！<br>");
}

void addTreeNode(QTreeWidget* tree, const QString& parentKey, const QString& key, const QString& text, int image) {
    // Both refusals, the duplicate key here and the missing parent below, come before an item is
    // constructed: the constructor attaches the item at once, so a later refusal would leave a
    // blank node behind.
    if (findNode(tree, key))
        throw AppError(35602, QStringLiteral("TreeView"), QStringLiteral("集合中的关键字不唯一"));
    QTreeWidgetItem* item;
    if (parentKey.isEmpty()) {
        item = new QTreeWidgetItem(tree);
    } else {
        QTreeWidgetItem* parent = findNode(tree, parentKey);
        if (!parent)
            throw AppError(35601, QStringLiteral("TreeView"), QStringLiteral("元素未找到"));
        item = new QTreeWidgetItem(parent);
    }
    item->setText(0, text);
    item->setData(0, Qt::UserRole, key);
    item->setIcon(0, nodeImage(image));
    // The icon cannot be turned back into its number, so the number is stored as well.
    item->setData(0, kNodeImageRole, image);
}

void ensureNodeVisible(QTreeWidget* tree, const QString& key) {
    QTreeWidgetItem* item = findNode(tree, key);
    if (!item)
        return;
    // Opens the ancestors but not the node itself, so a branch made visible this way still hides
    // its own children.
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->scrollToItem(item);
}

namespace frmAllTree {

QString init_jk_sjtj_tree() {
    QTreeWidget* t = currentPageTree();
    t->clear();
    addTreeNode(t, {}, QStringLiteral("item1=1"), QStringLiteral("散居儿童体检"), 2);
    addTreeNode(t, QStringLiteral("item1=1"), QStringLiteral("item1=1&item2=1"), QStringLiteral("新增散居体检"), 3);
    addTreeNode(t, QStringLiteral("item1=1"), QStringLiteral("item1=1&item2=2"), QStringLiteral("体检历史"), 1);
    addTreeNode(t, QStringLiteral("item1=1"), QStringLiteral("item1=1&item2=3"), QStringLiteral("体检跟踪服务"), 1);
    // Showing the last child opens item1=1, and its two siblings come into view with it.
    ensureNodeVisible(t, QStringLiteral("item1=1&item2=3"));
    addTreeNode(t, {}, QStringLiteral("item1=3"), QStringLiteral("设置"), 2);
    addTreeNode(t, QStringLiteral("item1=3"), QStringLiteral("item1=3&item2=1"), QStringLiteral("体检年龄设置"), 1);
    addTreeNode(t, QStringLiteral("item1=3"), QStringLiteral("item1=3&item2=2"), QStringLiteral("预防接种规则设置"), 1);
    addTreeNode(t, QStringLiteral("item1=3"), QStringLiteral("item1=3&item2=3"),
                QStringLiteral("儿童发育保健营养指导设置"), 1);
    ensureNodeVisible(t, QStringLiteral("item1=3&item2=3"));
    return checkupWelcomePage();
}

QString init_yey_tree() {
    AppState& st = state();
    QTreeWidget* t = currentPageTree();
    t->clear();
    setRootLines(t, true);
    addTreeNode(t, {}, QStringLiteral("item1=1"), QStringLiteral("添加修改幼儿园"), 3);
    addTreeNode(t, {}, QStringLiteral("item1=2"), QStringLiteral("各幼儿园保健资料"), 2);
    st.lastSql = QStringLiteral("select sName,sCode from schooltab order by sName asc");
    // The recordset is shared by the program, so it is closed first in case an earlier query left
    // it open.
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.dbConnection);
    while (!st.dbRecordset.eof()) {
        // A school with sCode A01 becomes item1=2&item2=A01, and the page window later takes A01
        // out again as the database to enter. Two rows with one code would end the fill with error
        // 35602.
        const QString key = QStringLiteral("item1=2&item2=") + st.dbRecordset.field(QStringLiteral("sCode")).toString();
        addTreeNode(t, QStringLiteral("item1=2"), key, st.dbRecordset.field(QStringLiteral("sName")).toString(), 2);
        ensureNodeVisible(t, key);
        st.dbRecordset.moveNext();
    }
    st.dbRecordset.close();
    return common::htmlHead(QStringLiteral("提示"), QString(), QString(), 90, QStringLiteral("#F7F7F7"), false, false) +
           QStringLiteral("欢迎进入！<br>") +
           QStringLiteral("1、点击某个幼儿园可进入这个幼儿园的保健系统进行检查。<br>");
}

QString init_jk_sz_tree() {
    AppState& st = state();
    QTreeWidget* t = currentPageTree();
    t->clear();
    addTreeNode(t, {}, QStringLiteral("item1=2"), QStringLiteral("设置体格分析标准"), 3);
    addTreeNode(t, {}, QStringLiteral("item1=9"), QStringLiteral("设置视力标准"), 3);
    addTreeNode(t, {}, QStringLiteral("item1=10"), QStringLiteral("体检报告备注内容"), 3);
    addTreeNode(t, {}, QStringLiteral("item1=4"), QStringLiteral("所有体检项目"), 1);
    // The items come from the list held in memory, not from a query, so the tree shows that list
    // as it stands when the window loads.
    if (st.hasHealthItems) {
        setRootLines(t, true);
        bool firstBig = true;
        for (const healthBigItem& big : st.healthItems) {
            const QString bigKey = QStringLiteral("item1=4&item2=") + QString::number(big.id);
            addTreeNode(t, QStringLiteral("item1=4"),
                        bigKey, (big.iTeacher == 1 ? QStringLiteral("老师体检：") : QString()) + big.sName, 2);
            ensureNodeVisible(t, bigKey);
            if (big.hasSmallItems)
                for (const healthSmallItem& small : big.smallItems) {
                    if (small.iHidden != 0)
                        continue;
                    // Big item 5 with small item 12 gives item1=4&item2=5&item3=12; how many parts
                    // a key has tells dispatchFixedMenu which level was chosen.
                    const QString key = bigKey + QStringLiteral("&item3=") + QString::number(small.id);
                    addTreeNode(t, bigKey, key, small.sName, 3);
                    if (firstBig)
                        ensureNodeVisible(t, key);
                }
            // Cleared after the first big item even if that one has no small items, so at most one
            // big item starts opened out.
            firstBig = false;
        }
    } else {
        setRootLines(t, false);
    }
    return QStringLiteral("欢迎进入“体检项目设置”系统！<br>") +
           QStringLiteral("<font size=3 color=#ff0000><b>双击“所有体检项目”，可以出现其下各体检大项目列表，再双击各体检大项目，可出现其下各体检小项目列表。</b></font>。<br>") +
           QStringLiteral("<br>");
}

}  // namespace frmAllTree

void registerPageWindows() {
    AppState& st = state();
    st.procedures.add(QStringLiteral("init_jk_sjtj_tree"), frmAllTree::init_jk_sjtj_tree);
    st.procedures.add(QStringLiteral("init_yey_tree"), frmAllTree::init_yey_tree);
    st.procedures.add(QStringLiteral("init_jk_sz_tree"), frmAllTree::init_jk_sz_tree);
    // Stores the opening as a hook; no window is made until the hook is called.
    openFirstPageWindow = [] {
        newFrmWeb(QStringLiteral("jk_sjtj"), QStringLiteral("散居儿童体检"), true, QStringLiteral("jk_sjtj"));
    };
}

}  // namespace clinic
