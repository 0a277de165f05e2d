#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QTreeWidget;

namespace platform {
class Browser;
}

namespace browsertest {

// Goes through the pages of a page window as a user reaches them and expects
// each whole through the real engine: no value of its tables and no link
// broken across lines (brokenCellTexts). Each page looked at is named in
// checked by where it was reached and its title; with VANTO_SCREENSHOTS set
// its window is pictured there as page-N.png.
class PageSweep {
public:
    // Waits for the page the browser shows or loads, then expects it whole.
    void expectWhole(platform::Browser& browser, const QString& where);
    // For every node of the tree that skip (given the node's key) does not
    // leave out: makes it the current node and calls open, as a double-click
    // does; a page the browser then loads is expected whole, and so is the
    // edit page of its first record.
    void sweepTree(QTreeWidget* tree, platform::Browser& browser, const std::function<void()>& open,
                   const std::function<bool(const QString& key)>& skip = {});
    // Clicks the first record's edit link of a list ("editID..."), when the
    // page has one, and expects the page it leads to whole.
    void editFirstRecord(platform::Browser& browser);

    QStringList checked;
};

}  // namespace browsertest
