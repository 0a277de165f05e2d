#include "platform/browser/browser.h"

#include "platform/base/textcodec.h"
#include "platform/browser/bridgehost.h"
#include "platform/browser/bridgescript.h"
#include "platform/ui/ui.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <utility>

namespace platform {

using browser_detail::BridgeHost;

namespace {

const QString& bridgeSource() {
    static const QString source = browser_detail::bridgeScriptSource();
    return source;
}

// A string as script text (JSON is valid script for any string).
QString jsString(const QString& text) {
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// A call of a bridge function with its arguments as JSON.
QString bridgeCall(const char* function, const QStringList& args = {}) {
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(args)).toJson(QJsonDocument::Compact);
    return QStringLiteral("window.__vantoBridge ? __vantoBridge.%1.apply(null, %2) : null")
        .arg(QLatin1String(function), QString::fromUtf8(json));
}

bool isValueControl(const QString& tag) {
    return tag == QLatin1String("INPUT") || tag == QLatin1String("TEXTAREA") || tag == QLatin1String("SELECT") ||
           tag == QLatin1String("BUTTON") || tag == QLatin1String("OPTION");
}

void setElementAttribute(PageElement& el, const QString& name, const QString& value) {
    for (auto& attr : el.attributes)
        if (attr.first.compare(name, Qt::CaseInsensitive) == 0) {
            attr.second = value;
            return;
        }
    el.attributes.append({name, value});
}

ClickFault faultFromText(const QString& text) {
    if (text == QLatin1String("notFound"))
        return ClickFault::NotFound;
    if (text == QLatin1String("ambiguous"))
        return ClickFault::Ambiguous;
    if (text == QLatin1String("noForm"))
        return ClickFault::NoForm;
    return ClickFault::None;
}

QByteArray encodeForDocument(const QString& html, const QString& charset) {
    const QString cs = charset.toLower();
    if (cs == QLatin1String("gbk") || cs == QLatin1String("gb2312") || cs == QLatin1String("gb18030"))
        return toAnsi(html);
    if (!cs.isEmpty() && cs != QLatin1String("utf-8")) {
        QStringEncoder encoder(charset.toLatin1().constData());
        if (encoder.isValid())
            return encoder.encode(html);
    }
    return html.toUtf8();
}

// The state a nested wait shares with a callback that may come after the wait
// has given up.
struct Wait {
    bool done = false;
    bool ok = false;
    QVariant value;
    QEventLoop* loop = nullptr;
    void finish() {
        done = true;
        if (loop)
            loop->quit();
    }
};

// Runs a nested loop until the wait is done or timeoutMs passed (0: no limit).
void runUntilDone(const std::shared_ptr<Wait>& wait, int timeoutMs) {
    if (wait->done)
        return;
    QEventLoop loop;
    wait->loop = &loop;
    if (timeoutMs > 0)
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    wait->loop = nullptr;
}

// Every page file the programs write is GB18030, and some (the reports) are
// written without a head that would say so. The engine guesses the encoding
// of such a page from its bytes and its language: left to the environment's
// (often English) it reads a short Chinese text as Western; told that it is
// Chinese, it reads the page as GBK, which holds every two-byte character of
// GB18030. The engine takes its flags once, when the first browser starts it.
void prepareEngineLanguage() {
    static bool done = false;
    if (done)
        return;
    done = true;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains("--lang"))
        return;
    flags += flags.isEmpty() ? "--lang=zh-CN" : " --lang=zh-CN";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

}  // namespace

Browser::Browser(QWidget* parent) : QWidget(parent) {
    prepareEngineLanguage();
    view_ = new QWebEngineView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    host_ = new BridgeHost(this);
    channel_ = new QWebChannel(this);
    channel_->registerObject(QLatin1String(browser_detail::hostObjectName), host_);

    QWebEnginePage* page = view_->page();
    QWebEngineScript script;
    script.setName(QStringLiteral("vanto-bridge"));
    script.setSourceCode(bridgeSource());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    page->scripts().insert(script);
    page->setWebChannel(channel_, QWebEngineScript::ApplicationWorld);

    connect(page, &QWebEnginePage::loadingChanged, this, &Browser::onLoadingChanged);
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        expectedUrl_.clear();
        queuedUrl_.clear();
        settling_ = false;
        if (loading_)
            finishLoad(false);
    });
    // Queued: the click is handled from the event loop, after the channel's
    // callback has returned.
    connect(host_, &BridgeHost::messageArrived, this, &Browser::onBridgeMessage, Qt::QueuedConnection);
}

Browser::~Browser() {
    // Callbacks that the page delivers while it goes away must not reach a
    // half-destroyed browser; the page goes before the channel it uses.
    life_.reset();
    delete view_;
}

void Browser::navigate(const QString& filePath) {
    QUrl url = QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath());
    url.setQuery(QStringLiteral("v=%1.%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++navigationCount_));
    request(url);
}

void Browser::showBlank() { request(QUrl(QStringLiteral("about:blank"))); }

void Browser::request(const QUrl& url) {
    loading_ = true;
    snapshot_ = {};
    settledQuery_.clear();
    // The engine may drop a load asked for while one of ours has started and
    // not ended, leaving the browser loading for ever: the newest address
    // waits for that end instead, and the ones it replaced are never shown.
    if (!expectedUrl_.isEmpty() || settling_) {
        queuedUrl_ = url;
        return;
    }
    expectedUrl_ = url;
    view_->load(url);
}

void Browser::onLoadingChanged(const QWebEngineLoadingInfo& info) {
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        ++generation_;
        pendingScripts_ = 0;  // answers about the previous document no longer count
        loading_ = true;
        snapshot_ = {};
        settling_ = false;
        settledQuery_.clear();
        startedQuery_ = info.url().query();
        return;
    }
    // A load that a later navigate replaced reports its end too; only the
    // one asked for last counts. The query is unique per navigate and, unlike
    // the path, comes back exactly as it was sent.
    if (!expectedUrl_.isEmpty() && info.url().query() != expectedUrl_.query())
        return;
    // The late report of a load that already ended with its document.
    if (expectedUrl_.isEmpty() && !settledQuery_.isEmpty() && info.url().query() == settledQuery_)
        return;
    settling_ = false;
    const QUrl ended = std::exchange(expectedUrl_, QUrl());
    if (!queuedUrl_.isEmpty()) {
        request(std::exchange(queuedUrl_, QUrl()));
        return;
    }
    // A link whose address is a "javascript:" one is followed in the page
    // after its click has reached us. When the page that the click asked for
    // is on its way by then, the engine reports that load as failed, naming
    // no error, while the new document goes on loading and is shown whole;
    // often no further report comes. Such a load ends when its document is
    // complete.
    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
        info.errorDomain() == QWebEngineLoadingInfo::NoErrorDomain && !ended.isEmpty() &&
        startedQuery_ == ended.query()) {
        settling_ = true;
        QElapsedTimer clock;
        clock.start();
        awaitDocument(ended.query(), clock);
        return;
    }
    finishLoad(info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
}

void Browser::awaitDocument(const QString& query, QElapsedTimer clock) {
    const int generation = generation_;
    auto waiting = [this, generation] { return settling_ && generation == generation_; };
    runInBridge(QStringLiteral("window.__vantoBridge && document.readyState === 'complete' ? document.URL : ''"),
                [this, query, clock, waiting](const QVariant& url) {
                    if (!waiting())
                        return;
                    const bool complete = QUrl(url.toString()).query() == query;
                    if (!complete && !clock.hasExpired(documentWaitMs)) {
                        QTimer::singleShot(10, this, [this, query, clock, waiting] {
                            if (waiting())
                                awaitDocument(query, clock);
                        });
                        return;
                    }
                    settling_ = false;
                    settledQuery_ = query;
                    if (!queuedUrl_.isEmpty())
                        request(std::exchange(queuedUrl_, QUrl()));
                    else
                        finishLoad(complete);
                });
}

void Browser::finishLoad(bool ok) {
    loadOk_ = ok;
    const int generation = generation_;
    runInBridge(QStringLiteral("window.__vantoBridge ? __vantoBridge.snapshot(%1) : null").arg(generation),
                [this, generation, ok](const QVariant& result) {
                    if (generation != generation_)
                        return;
                    snapshot_ = {};
                    if (ok)
                        adoptSnapshot(result);
                    loading_ = false;
                    emit documentComplete();
                });
}

void Browser::runInBridge(const QString& code, std::function<void(const QVariant&)> callback) {
    runScript(code, QWebEngineScript::ApplicationWorld, std::move(callback));
}

void Browser::runScript(const QString& code, quint32 world, std::function<void(const QVariant&)> callback) {
    ++pendingScripts_;
    const int generation = generation_;
    std::weak_ptr<int> life = life_;
    view_->page()->runJavaScript(code, world,
                                 [this, life, generation, callback = std::move(callback)](const QVariant& v) {
                                     if (life.expired())
                                         return;
                                     if (generation == generation_)
                                         --pendingScripts_;
                                     if (callback)
                                         callback(v);
                                 });
}

bool Browser::runInBridgeAndWait(const QString& code, QVariant* result, int timeoutMs) {
    auto wait = std::make_shared<Wait>();
    runInBridge(code, [wait](const QVariant& v) {
        wait->value = v;
        wait->finish();
    });
    runUntilDone(wait, timeoutMs);
    if (result)
        *result = wait->value;
    return wait->done;
}

bool Browser::adoptSnapshot(const QVariant& json) {
    const QJsonDocument doc = QJsonDocument::fromJson(json.toString().toUtf8());
    if (!doc.isObject())
        return false;
    PageSnapshot s = PageSnapshot::fromJson(doc.object());
    if (!s.loaded)
        return false;
    snapshot_ = std::move(s);
    return true;
}

void Browser::adoptAfterWrite(const QString& code) {
    const quint64 serial = ++writeSerial_;
    const int generation = generation_;
    runInBridge(code, [this, serial, generation](const QVariant& result) {
        // Only the latest write's answer holds every write made so far.
        if (serial == writeSerial_ && generation == generation_)
            adoptSnapshot(result);
    });
}

bool Browser::adoptLiveValues(const QJsonObject& values) {
    if (!snapshot_.loaded || values.value(QLatin1String("base")).toInt(-1) != snapshot_.serial)
        return false;
    const QJsonArray list = values.value(QLatin1String("values")).toArray();
    for (const QJsonValue& item : list) {
        const QJsonArray v = item.toArray();
        const int i = v.at(0).toInt(-1);
        if (i < 0 || i >= snapshot_.elements.size() || !isValueControl(snapshot_.elements[i].tagName))
            return false;
    }
    ++writeSerial_;  // an older write's answer must not replace these values
    for (const QJsonValue& item : list) {
        const QJsonArray v = item.toArray();
        PageElement& el = snapshot_.elements[v.at(0).toInt()];
        el.value = v.at(1).toString();
        el.checked = v.at(2).toBool();
    }
    return true;
}

bool Browser::refreshSnapshot(int timeoutMs) {
    if (loading_ || !snapshot_.loaded)
        return false;
    const int generation = generation_;
    ++writeSerial_;  // an older write's answer must not replace this one
    QVariant result;
    if (!runInBridgeAndWait(bridgeCall("refresh"), &result, timeoutMs) || generation != generation_)
        return false;
    return adoptSnapshot(result);
}

bool Browser::bindClick(const QString& elementId) {
    if (loading_ || !snapshot_.loaded)
        return false;
    const QList<int> found = snapshot_.lookup(elementId);
    if (found.size() != 1)
        return false;
    PageElement& el = snapshot_.elements[found.first()];
    if (el.hasAttribute(QStringLiteral("onclick"))) {
        // The handler that the markup gave belongs to the page's world; only
        // that world can take it away.
        runScript(QStringLiteral("(function (key) { var all = document.getElementsByTagName('*'), f = [];"
                                 " for (var i = 0; i < all.length; ++i)"
                                 "  if (all[i].id === key || all[i].getAttribute('name') === key) f.push(all[i]);"
                                 " if (f.length === 1) { f[0].onclick = null; f[0].removeAttribute('onclick'); } })(%1)")
                      .arg(jsString(elementId)),
                  QWebEngineScript::MainWorld);
        el.attributes.removeIf(
            [](const auto& a) { return a.first.compare(QLatin1String("onclick"), Qt::CaseInsensitive) == 0; });
    }
    runInBridge(bridgeCall("bind", {elementId}));
    return true;
}

int Browser::bindClicks(const QStringList& elementIds) {
    if (loading_ || !snapshot_.loaded)
        return 0;
    // One pass over the document finds every id: a list page binds
    // thousands of links.
    QHash<QString, int> byKey;  // id or name -> the element, -1 when several have it
    for (int i = 0; i < snapshot_.elements.size(); ++i) {
        const PageElement& el = snapshot_.elements[i];
        for (const QString* key : {&el.id, &el.name}) {
            if (key->isEmpty() || (key == &el.name && el.name == el.id))
                continue;
            auto it = byKey.find(*key);
            if (it == byKey.end())
                byKey.insert(*key, i);
            else
                *it = -1;
        }
    }
    QStringList bound, handlers;
    for (const QString& id : elementIds) {
        const int found = byKey.value(id, -1);
        if (found < 0)
            break;
        PageElement& el = snapshot_.elements[found];
        if (el.hasAttribute(QStringLiteral("onclick"))) {
            handlers << id;
            el.attributes.removeIf(
                [](const auto& a) { return a.first.compare(QLatin1String("onclick"), Qt::CaseInsensitive) == 0; });
        }
        bound << id;
    }
    if (!handlers.isEmpty()) {
        // The handlers that the markup gave belong to the page's world; only
        // that world can take them away.
        const QByteArray json = QJsonDocument(QJsonArray::fromStringList(handlers)).toJson(QJsonDocument::Compact);
        runScript(QStringLiteral("(function (keys) { var all = document.getElementsByTagName('*'), byKey = {};"
                                 " for (var i = 0; i < all.length; ++i) {"
                                 "  var el = all[i], id = el.id, name = el.getAttribute('name');"
                                 "  if (id) (byKey[id] = byKey[id] || []).push(el);"
                                 "  if (name && name !== id) (byKey[name] = byKey[name] || []).push(el); }"
                                 " keys.forEach(function (k) { var f = byKey[k] || [];"
                                 "  if (f.length === 1) { f[0].onclick = null; f[0].removeAttribute('onclick'); } }); })(%1)")
                      .arg(QString::fromUtf8(json)),
                  QWebEngineScript::MainWorld);
    }
    if (!bound.isEmpty())
        runInBridge(bridgeCall("bindAll", bound));
    return static_cast<int>(bound.size());
}

bool Browser::setElementValue(const QString& idOrName, const QString& value) {
    if (loading_ || !snapshot_.loaded)
        return false;
    const QList<int> found = snapshot_.lookup(idOrName);
    if (found.size() != 1)
        return false;
    PageElement& el = snapshot_.elements[found.first()];
    el.value = value;
    if (!isValueControl(el.tagName))
        setElementAttribute(el, QStringLiteral("value"), value);
    adoptAfterWrite(bridgeCall("setValue", {idOrName, value}) + QStringLiteral(" && __vantoBridge.refresh()"));
    return true;
}

bool Browser::setImageSource(const QString& idOrName, const QString& path) {
    if (loading_ || !snapshot_.loaded)
        return false;
    const QList<int> found = snapshot_.lookup(idOrName);
    if (found.size() != 1)
        return false;
    QString src = path;
    if (!path.isEmpty() && QDir::isAbsolutePath(path))
        src = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    setElementAttribute(snapshot_.elements[found.first()], QStringLiteral("src"), src);
    adoptAfterWrite(bridgeCall("setSrc", {idOrName, src}) + QStringLiteral(" && __vantoBridge.refresh()"));
    return true;
}

bool Browser::setBodyHtml(const QString& html) {
    if (loading_ || !snapshot_.loaded || !snapshot_.hasBody)
        return false;
    snapshot_.bodyHtml = html;
    adoptAfterWrite(bridgeCall("setBody", {html}));
    return true;
}

void Browser::onBridgeMessage(const QString& message) {
    const QJsonObject msg = QJsonDocument::fromJson(message.toUtf8()).object();
    // A click of a document that is no longer shown, or of one whose snapshot
    // the host has not read yet, is dropped.
    if (loading_ || msg.value(QLatin1String("token")).toInt(-1) != generation_)
        return;
    if (msg.contains(QLatin1String("snapshot"))) {
        ++writeSerial_;
        PageSnapshot s = PageSnapshot::fromJson(msg.value(QLatin1String("snapshot")).toObject());
        if (s.loaded)
            snapshot_ = std::move(s);
    } else if (!adoptLiveValues(msg.value(QLatin1String("values")).toObject())) {
        // The values belong to a snapshot this host did not keep (a write's
        // answer was still on its way): read the page again.
        refreshSnapshot(30000);
        if (loading_)
            return;
    }

    PageClick click;
    click.id = msg.value(QLatin1String("id")).toString();
    click.tagName = msg.value(QLatin1String("tag")).toString();
    click.linkValue = msg.value(QLatin1String("linkValue")).toString();
    click.fault = faultFromText(msg.value(QLatin1String("fault")).toString());
    for (const QJsonValue& item : msg.value(QLatin1String("fields")).toArray()) {
        const QJsonArray pair = item.toArray();
        click.fields.append({pair.at(0).toString(), pair.at(1).toString()});
    }
    emit clicked(click);
}

bool Browser::print(QPrinter* printer) {
    if (!printer || printing_ || loading_ || !snapshot_.loaded)
        return false;
    printing_ = true;
    runInBridgeAndWait(bridgeCall("preparePrint"), nullptr, 30000);
    // The engine lays the document out on the whole sheet and paints each
    // page from the corner of what the printer gives it: on a printer that
    // keeps its margins the page would be moved in by the left and top
    // margins and lose as much at its right and lower edges. The page keeps
    // the margins of its own layout. The printer stays so: a preview places
    // the pages it was given once this returns.
    printer->setFullPage(true);

    // The engine needs the printer until printFinished, so the wait has no
    // time limit; a dead render process ends it too.
    auto wait = std::make_shared<Wait>();
    const auto finished = connect(view_, &QWebEngineView::printFinished, this, [wait](bool ok) {
        wait->ok = ok;
        wait->finish();
    });
    const auto terminated = connect(view_->page(), &QWebEnginePage::renderProcessTerminated, this,
                                    [wait] { wait->finish(); });
    view_->print(printer);
    runUntilDone(wait, 0);
    disconnect(finished);
    disconnect(terminated);

    if (!loading_)
        runInBridge(bridgeCall("finishPrint"));
    printing_ = false;
    return wait->ok;
}

bool Browser::printPreview() {
    if (printing_ || loading_ || !snapshot_.loaded)
        return false;
    QPrintPreviewDialog dialog(window());
    auto* preview = dialog.findChild<QPrintPreviewWidget*>();
    bool failed = false;
    int requests = 0;
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* printer) {
        // The first request comes while the dialog is being shown, before its
        // loop runs. Waiting for the engine there would let a close request
        // in before the dialog could end, so the first pages are painted from
        // the dialog's own loop.
        if (requests++ == 0 && preview) {
            QTimer::singleShot(0, preview, &QPrintPreviewWidget::updatePreview);
            return;
        }
        if (!print(printer))
            failed = true;
    });
    ui::execPrintPreview(dialog);
    return !failed;
}

bool Browser::saveAs(const QString& filePath) {
    if (loading_ || !snapshot_.loaded)
        return false;
    auto wait = std::make_shared<Wait>();
    view_->page()->toHtml([wait](const QString& html) {
        wait->value = html;
        wait->finish();
    });
    runUntilDone(wait, 30000);
    if (!wait->done)
        return false;
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(encodeForDocument(wait->value.toString(), snapshot_.charset));
    return file.commit();
}

}  // namespace platform
