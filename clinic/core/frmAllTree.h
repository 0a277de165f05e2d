#pragma once
#include <QString>
#include <Qt>

class QTreeWidget;

namespace clinic {

// The navigation-tree builders. Each empties the tree of the current page
// window, fills it again and returns the window's welcome page. Called by
// name: "init_" + window key + "_tree".
namespace frmAllTree {
QString init_jk_sjtj_tree();
QString init_yey_tree();
QString init_jk_sz_tree();
}  // namespace frmAllTree

// The tree of the current page window, which the builders fill; an error
// when there is no such window.
QTreeWidget* currentPageTree();
// The welcome page of the check-up window, which every program's builder of
// that window returns.
QString checkupWelcomePage();

// The item role that holds a node's image number, beside its key in
// Qt::UserRole.
constexpr int kNodeImageRole = Qt::UserRole + 1;

// Adds a node under the node of parentKey (top level when empty); a key that
// the tree holds already is refused with an error, as the tree control does.
void addTreeNode(QTreeWidget* tree, const QString& parentKey, const QString& key, const QString& text, int image);
// Scrolls to the node and expands its ancestors.
void ensureNodeVisible(QTreeWidget* tree, const QString& key);

// Registers the builders, the page windows' opening at start-up and the
// registry's own procedures with the program.
void registerPageWindows();

}  // namespace clinic
