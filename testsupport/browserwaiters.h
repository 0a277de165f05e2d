#pragma once
#include "platform/browser/browser.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

// Synchronous waits on the browser for tests: each runs the event loop until
// its condition holds or the time is up.
namespace browsertest {

inline constexpr int loadTimeoutMs = 60000;

// Sets the engine flags the tests need when the environment lacks them
// (running as root needs --no-sandbox). Call before the first browser exists.
void prepareEngineEnvironment();

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = loadTimeoutMs);
// Navigates and waits for documentComplete.
bool loadPage(platform::Browser& browser, const QString& filePath, int timeoutMs = loadTimeoutMs);
bool waitIdle(platform::Browser& browser, int timeoutMs = loadTimeoutMs);
// Waits until the page the browser shows has loaded and the browser is idle
// (the page's clicks are bound).
bool waitLoaded(platform::Browser& browser, int timeoutMs = loadTimeoutMs);
// Runs script in the page's own (main) world, as the page or a user's action
// would, and returns its result.
QVariant runInPage(platform::Browser& browser, const QString& script, int timeoutMs = loadTimeoutMs);
// What of the shown page lies outside the browser's view, so that the user
// would have to scroll to see it: the page's own overflow ("page: 956 > 757
// wide") and each element drawn past the view's edges ("TEXTAREA#age0JCID:
// 31,67 .. 952,433"). Empty when the page fits its view.
QStringList outsideView(platform::Browser& browser);
// What of the shown page the user would have to scroll sideways to read:
// the page wider than the view ("page: 956 > 757 wide") and each table
// cell's text drawn past the view's left or right edge ("TD: 体检时年龄：2岁7个月").
// Empty when the page is as wide as its view; a page taller than its view
// scrolls down as pages do.
QStringList pastViewSides(platform::Browser& browser);
// The texts of the shown page's table cells that are drawn broken across
// lines, each as "TAG: text (n lines)": a value (a cell's text of at most 20
// characters, between line breaks of the markup: a name, a date, a number, a
// header's word), a word of a longer text (up to 12 characters between
// blanks and punctuation) and a link are each whole on one line. Empty when
// every one is whole.
QStringList brokenCellTexts(platform::Browser& browser);
// A click on the element with that id, dispatched in the page's own world.
void userClick(platform::Browser& browser, const QString& elementId);
// Sets the value of the first element named name in the page's own world, as
// typing into it would; false when the page has no such element.
bool typeInto(platform::Browser& browser, const QString& name, const QString& value);
// Types text into the first element named name with real keys, as a person
// does: the element is focused with its text selected, and each character
// goes as a key to the view's window. The element's value afterwards (what
// the page kept of the keys); empty when it has no such element.
QString keysInto(platform::Browser& browser, const QString& name, const QString& text);

// Writes a page file as the programs do: GB18030 bytes, one CR LF at the end.
void writePage(const QString& filePath, const QString& html);
// A page of the system's shape: the gb2312 head, then body.
QString page(const QString& body, const QString& title = QStringLiteral("测试"));

// Records the clicks a browser reports.
class ClickRecorder : public QObject {
public:
    explicit ClickRecorder(platform::Browser& browser);
    bool waitForClicks(int count, int timeoutMs = loadTimeoutMs);
    QList<platform::PageClick> clicks;
};

}  // namespace browsertest
