/*
 * Turns mouse events on a splitter bar into a new layout of the two panes beside it. While the
 * button is held only the bar moves; the panes keep their geometry until the release, when
 * splitterRelease computes the final places in twips and they are converted back to pixels.
 */
#include "common/splitter.h"

#include "common/twips.h"

#include <QEvent>
#include <QFrame>
#include <QMouseEvent>

#include <algorithm>

namespace common {

SplitterResult splitterRelease(int splitterLeft, int splitterWidth, int treeLeft, int webEditLeft,
                               int webEditWidth, int W) {
    SplitterResult r{};
    if (splitterLeft >= webEditLeft + webEditWidth - 500)
        splitterLeft = webEditLeft + webEditWidth - 500;
    // Runs after the right-hand limit so that it wins where both apply: with the tree at 0 and a
    // limit of -100, the bar lands at 100.
    if (treeLeft >= splitterLeft)
        splitterLeft = treeLeft + 100;
    r.splitterLeft = splitterLeft;
    r.treeWidth = splitterLeft - treeLeft;
    r.webEditLeft = splitterLeft + splitterWidth;
    // With W 8400, a bar 60 wide at 7500 gives a left edge of 7560 and a width of 540.
    r.webEditWidth = std::max(1, W - r.webEditLeft - 300);
    return r;
}

SplitterDrag::SplitterDrag(QFrame* bar, QWidget* tree, QWidget* browser, std::function<int()> windowWidthTwips,
                           QObject* parent)
    : QObject(parent), bar_(bar), tree_(tree), browser_(browser), windowWidthTwips_(std::move(windowWidthTwips)) {
    bar_->installEventFilter(this);
}

bool SplitterDrag::eventFilter(QObject* watched, QEvent* e) {
    if (watched != bar_)
        return QObject::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        dragStart_ = qRound(me->position().x() * 15);
        bar_->setFrameShape(QFrame::Box);
        return true;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->buttons() == Qt::LeftButton) {
            // The mouse position is relative to the bar, which itself moves, so the bar's current
            // x is added and the grab offset taken off.
            const int x = pxToTwips(bar_->x()) + qRound(me->position().x() * 15) - dragStart_;
            bar_->move(twipsToPx(x), bar_->y());
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        bar_->setFrameShape(QFrame::NoFrame);
        // buttons() holds those still down, so the layout waits until no other button is pressed.
        if (me->button() != Qt::LeftButton || me->buttons() != Qt::NoButton)
            return true;
        // The window width is asked for at each release, so a resize since the last drag counts.
        const SplitterResult r =
            splitterRelease(pxToTwips(bar_->x()), pxToTwips(bar_->width()), pxToTwips(tree_->x()),
                            pxToTwips(browser_->x()), pxToTwips(browser_->width()), windowWidthTwips_());
        bar_->move(twipsToPx(r.splitterLeft), bar_->y());
        tree_->resize(std::max(1, twipsToPx(r.treeWidth)), tree_->height());
        browser_->setGeometry(twipsToPx(r.webEditLeft), browser_->y(), std::max(1, twipsToPx(r.webEditWidth)),
                              browser_->height());
        return true;
    }
    default:
        return QObject::eventFilter(watched, e);
    }
}

}  // namespace common
