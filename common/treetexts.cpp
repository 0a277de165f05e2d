#include "common/treetexts.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <functional>

namespace common {

void showTextsWhole(QTreeView* tree) {
    tree->setTextElideMode(Qt::ElideNone);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

int wholeTextsWidth(const QTreeView* tree) {
    const QAbstractItemModel* m = tree->model();
    if (!m)
        return 0;
    // As the tree measures an open node: the text's own size and one
    // indentation a level, one more where the top nodes have branch marks.
    const int rootLevel = tree->rootIsDecorated() ? 1 : 0;
    int widest = 0;
    const std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int level) {
        for (int r = 0; r < m->rowCount(parent); ++r) {
            const QModelIndex node = m->index(r, 0, parent);
            widest = std::max(widest, tree->indentation() * (level + rootLevel) + tree->sizeHintForIndex(node).width());
            walk(node, level + 1);
        }
    };
    walk(tree->rootIndex(), 0);
    const int bar = tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree->verticalScrollBar());
    return widest + 2 * tree->frameWidth() + bar;
}

}  // namespace common
