#include "testsupport/browserwaiters.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <unistd.h>

namespace browsertest {

void prepareEngineEnvironment() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS") && ::geteuid() == 0)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool loadPage(platform::Browser& browser, const QString& filePath, int timeoutMs) {
    bool complete = false;
    const auto c = QObject::connect(&browser, &platform::Browser::documentComplete, [&] { complete = true; });
    browser.navigate(filePath);
    const bool ok = waitUntil([&] { return complete && !browser.isLoading(); }, timeoutMs);
    QObject::disconnect(c);
    return ok;
}

bool waitIdle(platform::Browser& browser, int timeoutMs) {
    return waitUntil([&] { return browser.isIdle(); }, timeoutMs);
}

bool waitLoaded(platform::Browser& browser, int timeoutMs) {
    return waitUntil([&] { return browser.snapshot().loaded && browser.isIdle(); }, timeoutMs);
}

QVariant runInPage(platform::Browser& browser, const QString& script, int timeoutMs) {
    auto state = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    browser.view()->page()->runJavaScript(script, QWebEngineScript::MainWorld, [state](const QVariant& v) {
        state->first = true;
        state->second = v;
    });
    waitUntil([&] { return state->first; }, timeoutMs);
    return state->second;
}

QStringList outsideView(platform::Browser& browser) {
    // Half a pixel of a fraction is not a cut.
    const QVariant found = runInPage(browser, QStringLiteral(R"JS(
(function () {
    var d = document.documentElement, w = d.clientWidth, h = d.clientHeight, out = [];
    if (d.scrollWidth > w) out.push('page: ' + d.scrollWidth + ' > ' + w + ' wide');
    if (d.scrollHeight > h) out.push('page: ' + d.scrollHeight + ' > ' + h + ' high');
    var all = document.body ? document.body.getElementsByTagName('*') : [];
    for (var i = 0; i < all.length; ++i) {
        var e = all[i], r = e.getBoundingClientRect();
        if (r.width == 0 && r.height == 0) continue;
        if (r.left < -0.5 || r.top < -0.5 || r.right > w + 0.5 || r.bottom > h + 0.5)
            out.push(e.tagName + (e.id ? '#' + e.id : '') + ': ' + Math.round(r.left) + ',' + Math.round(r.top) +
                     ' .. ' + Math.round(r.right) + ',' + Math.round(r.bottom));
    }
    return out;
})())JS"));
    return found.toStringList();
}

QStringList pastViewSides(platform::Browser& browser) {
    // Half a pixel of a fraction is not a cut.
    const QVariant found = runInPage(browser, QStringLiteral(R"JS(
(function () {
    var d = document.documentElement, w = d.clientWidth, out = [];
    if (d.scrollWidth > w) out.push('page: ' + d.scrollWidth + ' > ' + w + ' wide');
    var cells = document.querySelectorAll('td, th');
    for (var i = 0; i < cells.length; ++i) {
        var text = cells[i].textContent.replace(/\s+/g, ' ').trim();
        if (!text) continue;
        var range = document.createRange();
        range.selectNodeContents(cells[i]);
        var r = range.getBoundingClientRect();
        if (r.left < -0.5 || r.right > w + 0.5) out.push(cells[i].tagName + ': ' + text);
    }
    return out;
})())JS"));
    return found.toStringList();
}

QStringList brokenCellTexts(platform::Browser& browser) {
    const QVariant found = runInPage(browser, QStringLiteral(R"JS(
(function () {
    // The lines a range is drawn on: a box that starts below the middle of
    // the line before begins a new one.
    function lines(range) {
        var rects = Array.prototype.slice.call(range.getClientRects())
            .filter(function (r) { return r.width > 0.5 && r.height > 0.5; })
            .sort(function (a, b) { return a.top - b.top; });
        var n = 0, middle = -Infinity;
        rects.forEach(function (r) {
            if (r.top > middle) { ++n; middle = (r.top + r.bottom) / 2; }
        });
        return n;
    }
    var out = [];
    function check(tag, startNode, start, endNode, end, text) {
        var range = document.createRange();
        range.setStart(startNode, start);
        range.setEnd(endNode, end);
        var n = lines(range);
        if (n > 1) out.push(tag + ': ' + text + ' (' + n + ' lines)');
    }
    // A cell's text between line breaks of the markup, as the text nodes it
    // is made of.
    var run = { cell: null, nodes: [] };
    function flush() {
        var nodes = run.nodes, text = nodes.map(function (n) { return n.data; }).join('');
        run = { cell: run.cell, nodes: [] };
        text = text.replace(/\s+/g, ' ').trim();
        if (!text) return;
        if (text.length <= 20) {
            var shown = nodes.filter(function (n) { return /\S/.test(n.data); });
            var a = shown[0], z = shown[shown.length - 1];
            check(run.cell.tagName, a, a.data.search(/\S/), z, z.data.trimEnd().length, text);
            return;
        }
        nodes.forEach(function (n) {
            var word = /[^\s，。；：、！？,;:!?（）()]+/g, m;
            while ((m = word.exec(n.data)))
                if (m[0].length <= 12) check(run.cell.tagName, n, m.index, n, m.index + m[0].length, m[0]);
        });
    }
    var breaking = { BR: 1, P: 1, DIV: 1, TABLE: 1, TR: 1, TD: 1, TH: 1, LI: 1, UL: 1, OL: 1, HR: 1, PRE: 1,
                     H1: 1, H2: 1, H3: 1, H4: 1, H5: 1, H6: 1 };
    // Texts that are not drawn as the cell's text.
    var unshown = { SCRIPT: 1, STYLE: 1, SELECT: 1, OPTION: 1, TEXTAREA: 1 };
    var walker = document.createTreeWalker(document.body || document.documentElement,
                                           NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
    for (var node = walker.nextNode(); node; node = walker.nextNode()) {
        if (node.nodeType === Node.ELEMENT_NODE) {
            if (breaking[node.tagName]) flush();
            continue;
        }
        if (unshown[node.parentElement.tagName]) continue;
        var cell = node.parentElement.closest('td, th');
        if (cell !== run.cell) { flush(); run.cell = cell; }
        if (cell) run.nodes.push(node);
    }
    flush();
    var links = document.getElementsByTagName('a');
    for (var i = 0; i < links.length; ++i) {
        var a = links[i], range = document.createRange();
        range.selectNodeContents(a);
        var n = lines(range);
        if (n > 1) out.push('A: ' + a.textContent.replace(/\s+/g, ' ').trim() + ' (' + n + ' lines)');
    }
    return out;
})())JS"));
    return found.toStringList();
}

void userClick(platform::Browser& browser, const QString& elementId) {
    runInPage(browser, QStringLiteral("document.getElementById('%1').click(); true").arg(elementId));
}

bool typeInto(platform::Browser& browser, const QString& name, const QString& value) {
    // Both texts as script string literals (JSON is valid script for any string).
    auto literal = [](const QString& text) {
        const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(json.mid(1, json.size() - 2));
    };
    return runInPage(browser, QStringLiteral("(function (n, v) { var e = document.getElementsByName(n)[0];"
                                             " if (!e) return false; e.value = v; return true; })(%1, %2)")
                                  .arg(literal(name), literal(value)))
        .toBool();
}

QString keysInto(platform::Browser& browser, const QString& name, const QString& text) {
    const QByteArray json = QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact);
    const QString literal = QString::fromUtf8(json.mid(1, json.size() - 2));
    const QString element = QStringLiteral("document.getElementsByName(%1)[0]").arg(literal);
    if (!runInPage(browser, QStringLiteral("(function (e) { if (!e) return false; e.focus(); e.select(); "
                                           "return document.activeElement === e; })(%1)")
                                .arg(element))
             .toBool())
        return QString();
    QWidget* view = browser.view();
    view->window()->activateWindow();
    QWidget* target = view->focusProxy() ? view->focusProxy() : view;
    target->setFocus();
    // Each key to the window, which gives it to the view with the focus; a
    // character beyond ASCII as the key that types it.
    QWindow* window = view->window()->windowHandle();
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(window, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    // The keys reach the page asynchronously: the value once it stops changing.
    QString value, last;
    QElapsedTimer settled;
    settled.start();
    waitUntil([&] {
        value = runInPage(browser, QStringLiteral("(function (e) { return e ? e.value : ''; })(%1)").arg(element))
                    .toString();
        if (value != last) {
            last = value;
            settled.restart();
        }
        return value == text || settled.elapsed() > 1500;
    }, 20000);
    return value;
}

void writePage(const QString& filePath, const QString& html) {
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(filePath));
    QStringEncoder encoder("GB18030");
    file.write(encoder.encode(html + QStringLiteral("\r\n")));
}

QString page(const QString& body, const QString& title) {
    return QStringLiteral("<html>\r\n<head>\r\n"
                          "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
                          "<title>%1</title>\r\n</head>\r\n<body>\r\n%2\r\n</body>\r\n</html>")
        .arg(title, body);
}

ClickRecorder::ClickRecorder(platform::Browser& browser) {
    connect(&browser, &platform::Browser::clicked, this, [this](const platform::PageClick& c) { clicks.append(c); });
}

bool ClickRecorder::waitForClicks(int count, int timeoutMs) {
    return waitUntil([&] { return clicks.size() >= count; }, timeoutMs);
}

}  // namespace browsertest
