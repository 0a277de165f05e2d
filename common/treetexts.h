#pragma once

class QTreeView;

namespace common {

// A navigation tree whose node texts show whole however long a name is: no
// text is elided, every column is as wide as its widest shown text (again
// whenever nodes are added, renamed, opened or closed), and the tree scrolls
// sideways where its pane is narrower.
void showTextsWhole(QTreeView* tree);

// The width the pane of a tree of one column needs to show every node's
// text whole with every branch open and a vertical scroll bar beside them,
// without scrolling sideways.
int wholeTextsWidth(const QTreeView* tree);

}  // namespace common
