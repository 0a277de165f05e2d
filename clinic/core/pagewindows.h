#pragma once
#include <QString>

namespace clinic {

class frmWEB;
class mdiFrmMain;

// The number of page-window slots, open or free; 0 before the first window.
int getWebWindowCount();

// Opens the page window of a key: closes the windows of closeKey first, shows
// an open window of the key again, or makes one in the lowest free slot or a
// new slot. Geometry in twips; 0 or less leaves a value unchanged.
void newFrmWeb(const QString& key, const QString& caption, bool showTree, const QString& closeKey,
               const QString& selectNodeKey = QString(), int width = 0, int height = 0, int top = 0,
               int left = 0, bool showBottomPane = false);

// Paints the node of nodeKey (ignoring case) and every other node white.
void highlightTreeNode(int windowIndex, const QString& nodeKey);

// The main window, made (and shown) with the first page window.
mdiFrmMain& mainWindow();
mdiFrmMain* mainWindowIfAny();
// Closes the main window and every page window without ending the program
// (tests and a fresh start).
void destroyWindows();

}  // namespace clinic
