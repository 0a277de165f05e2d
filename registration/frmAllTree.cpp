/*
 * Rebuilds the current page's tree as two top-level branches, child records and settings, then
 * hands back the welcome page. Each child's key is its parent's key plus an "&item2=" pair, so a
 * key spells the path to its node.
 */
#include "registration/frmAllTree.h"

#include "clinic/core/frmAllTree.h"

#include <QTreeWidget>

namespace registration::frmAllTree {

QString init_jk_sjtj_tree() {
    QTreeWidget* t = clinic::currentPageTree();
    // Empties the tree first, so a repeated call does not add the same keys twice.
    t->clear();
    const QString register_ = QStringLiteral("item1=2");
    clinic::addTreeNode(t, {}, register_, QStringLiteral("儿童管理"), 2);
    clinic::addTreeNode(t, register_, register_ + QStringLiteral("&item2=1"), QStringLiteral("儿童建档"), 3);
    clinic::addTreeNode(t, register_, register_ + QStringLiteral("&item2=2"), QStringLiteral("儿童档案修改"), 3);
    clinic::ensureNodeVisible(t, register_ + QStringLiteral("&item2=2"));
    clinic::addTreeNode(t, register_, register_ + QStringLiteral("&item2=3"), QStringLiteral("换卡与补卡"), 3);
    clinic::addTreeNode(t, register_, register_ + QStringLiteral("&item2=4"), QStringLiteral("儿童档案列表"), 3);
    clinic::ensureNodeVisible(t, register_ + QStringLiteral("&item2=4"));
    const QString settings = QStringLiteral("item1=3");
    clinic::addTreeNode(t, {}, settings, QStringLiteral("设置"), 2);
    // The item2 number is unique only within its branch: "item1=3&item2=4" here and
    // "item1=2&item2=4" above are different nodes.
    clinic::addTreeNode(t, settings, settings + QStringLiteral("&item2=4"), QStringLiteral("常用数据设置"), 1);
    clinic::ensureNodeVisible(t, settings + QStringLiteral("&item2=4"));
    return clinic::checkupWelcomePage();
}

}  // namespace registration::frmAllTree
