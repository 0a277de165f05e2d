#pragma once
#include <QObject>

#include <functional>

class QFrame;
class QWidget;

namespace common {

// Where the splitter bar of a page window lands when the left button is
// released, in twips: not closer than 500 to the browser's right edge, not
// at or left of the tree's left edge (then 100 right of it); the tree and
// the browser take the space on either side.
struct SplitterResult {
    int splitterLeft, treeWidth, webEditLeft, webEditWidth;
};
SplitterResult splitterRelease(int splitterLeft, int splitterWidth, int treeLeft, int webEditLeft,
                               int webEditWidth, int W);

// The drag of a page window's splitter bar: any button down remembers the
// place and shows the bar's border; a move with the left button alone moves
// the bar; a release hides the border and, for the left button, lays out
// the tree and the browser by splitterRelease. The bar's events go to it
// alone.
class SplitterDrag : public QObject {
public:
    SplitterDrag(QFrame* bar, QWidget* tree, QWidget* browser, std::function<int()> windowWidthTwips,
                 QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QFrame* bar_;
    QWidget* tree_;
    QWidget* browser_;
    std::function<int()> windowWidthTwips_;
    int dragStart_ = 0;
};

}  // namespace common
