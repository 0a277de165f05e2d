#pragma once
#include "platform/browser/pagesnapshot.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

class QPrinter;
class QVariant;
class QWebChannel;
class QWebEngineLoadingInfo;
class QWebEngineView;

namespace platform {

namespace browser_detail {
class BridgeHost;
}

// The embedded browser of the page windows. The page runs in another process,
// so the browser keeps a snapshot of the document, read when a document has
// finished loading and again with every click, which the host reads
// synchronously. A bridge script in an isolated world (the page's own scripts
// cannot reach it or the host) binds elements and collects a click's fields at
// click time; clicks reach the host queued, never inside the channel's
// callback.
//
// Calls that wait (refreshSnapshot, print, printPreview, saveAs) run a nested
// event loop until the page has answered; queued clicks can arrive meanwhile,
// and the browser must not be deleted from inside such a wait.
class Browser : public QWidget {
    Q_OBJECT
public:
    explicit Browser(QWidget* parent = nullptr);
    ~Browser() override;

    // Loads a local page file. The address carries a query that changes on
    // every call, so a file rewritten under the same name is never served from
    // a cache. documentComplete follows once the document and its snapshot are
    // there.
    void navigate(const QString& filePath);
    // Shows an empty document in place of the current one; documentComplete
    // follows as after navigate.
    void showBlank();
    // True from navigate (or a navigation the page starts) until documentComplete.
    bool isLoading() const { return loading_; }
    // True when the last finished load showed its document (false for a
    // missing file or a failed load).
    bool loadSucceeded() const { return loadOk_; }
    // No load in progress and no page script outstanding.
    bool isIdle() const { return !loading_ && pendingScripts_ == 0; }

    // The document as last read (after load, click, write or refresh).
    const PageSnapshot& snapshot() const { return snapshot_; }
    // Reads the document again and waits for it. False when no document is
    // shown or the page did not answer within the time.
    bool refreshSnapshot(int timeoutMs = 30000);

    // Binds the element that the document's lookup finds for elementId (by id
    // or name) so that its clicks arrive as clicked(). False, and nothing
    // bound, when the lookup finds no element or several. The binding
    // replaces the element's onclick attribute handler. Bindings end with the
    // document.
    bool bindClick(const QString& elementId);
    // Binds the elements of several ids as bindClick does, in order, up to
    // the first that cannot be bound, in one call to the page; returns how
    // many were bound.
    int bindClicks(const QStringList& elementIds);

    // Writes into the live page the value of the one element found by id or
    // name (an input's current value; for other elements the value
    // attribute), or an image's source (a local path, given as a file URL;
    // an empty path empties it). The snapshot follows at once. False when the
    // lookup finds no element or several.
    bool setElementValue(const QString& idOrName, const QString& value);
    bool setImageSource(const QString& idOrName, const QString& path);
    // Replaces the body's inner HTML of the shown document (its scripts do
    // not run). False when no document with a body is shown.
    bool setBodyHtml(const QString& html);

    // Prints the shown document on printer and waits until it is done.
    // Inline elements that ask for a page break get one for the print only.
    // Each page is printed whole on its sheet, with the margins of the
    // document's own layout: the printer is left set to its full page.
    bool print(QPrinter* printer);
    // Opens the print-preview window (modal, through platform::ui so tests
    // can drive it) on the shown document. False when there is no document or
    // the page could not be rendered.
    bool printPreview();
    // Writes the shown document's HTML to filePath in the document's own
    // encoding (GB18030 for the gb2312 pages), replacing the file.
    bool saveAs(const QString& filePath);

    // The engine view, for what this layer does not cover (tests run page
    // scripts through it as a user's actions would).
    QWebEngineView* view() const { return view_; }

signals:
    void documentComplete();
    void clicked(const platform::PageClick& click);

private:
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void request(const QUrl& url);
    void finishLoad(bool ok);
    // Ends the load once the document whose address has that query is
    // complete in the page, or as failed when clock passes documentWaitMs.
    void awaitDocument(const QString& query, QElapsedTimer clock);
    void onBridgeMessage(const QString& message);
    // Runs code in the bridge's world; callback gets the result unless the
    // browser is gone.
    void runInBridge(const QString& code, std::function<void(const QVariant&)> callback = {});
    void runScript(const QString& code, quint32 world, std::function<void(const QVariant&)> callback = {});
    // Runs code in the bridge's world and waits for its result.
    bool runInBridgeAndWait(const QString& code, QVariant* result, int timeoutMs);
    bool adoptSnapshot(const QVariant& json);
    // Takes a click's live values into the kept snapshot; false when they
    // belong to another snapshot than the kept one.
    bool adoptLiveValues(const QJsonObject& values);
    // Runs a write whose script answers with a fresh snapshot, and adopts it.
    void adoptAfterWrite(const QString& code);

    QWebEngineView* view_ = nullptr;
    QWebChannel* channel_ = nullptr;
    browser_detail::BridgeHost* host_ = nullptr;
    PageSnapshot snapshot_;
    QUrl expectedUrl_;  // the load asked of the engine whose end is awaited
    QUrl queuedUrl_;    // the newest one asked for meanwhile
    quint64 navigationCount_ = 0;
    QString startedQuery_;  // of the load the engine began last
    bool settling_ = false;  // awaitDocument is watching the page
    QString settledQuery_;   // of the load that awaitDocument ended, until the next one begins
    static constexpr int documentWaitMs = 30000;
    int generation_ = 0;  // changes with every document; clicks of an older one are dropped
    quint64 writeSerial_ = 0;
    int pendingScripts_ = 0;
    bool loading_ = false;
    bool loadOk_ = false;
    bool printing_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace platform
