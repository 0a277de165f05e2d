#include "common/pages.h"

#include "common/clsForward.h"
#include "platform/base/apperror.h"
#include "platform/base/textcodec.h"
#include "platform/browser/browser.h"
#include "platform/settings/appfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace common {

using platform::AppError;

QString pageFilePath(bool mainBrowser) {
    return platform::appFolder() +
           (mainBrowser ? QStringLiteral("/appWeb/temp.htm") : QStringLiteral("/appWeb/temp1.htm"));
}

bool writePageFile(const QString& path, const QString& html) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = platform::toAnsi(html + QStringLiteral("\r\n"));
    return f.write(bytes) == bytes.size() && f.flush();
}

ParamPairs collectClickParams(const platform::PageClick& click, const QString& elementId) {
    using platform::ClickFault;
    if (click.id != elementId || click.fault == ClickFault::NotFound)
        throw AppError(424, QStringLiteral("collectClickParams"), QStringLiteral("要求对象"));
    if (click.fault == ClickFault::Ambiguous)
        throw AppError(438, QStringLiteral("collectClickParams"), QStringLiteral("对象不支持该属性或方法"));
    if (click.fault == ClickFault::NoForm)
        throw AppError(91, QStringLiteral("collectClickParams"), QStringLiteral("对象变量或 With 块变量未设置"));
    ParamPairs pairs;
    if (click.tagName.compare(QLatin1String("INPUT"), Qt::CaseInsensitive) == 0) {
        for (const auto& f : click.fields)
            pairs.append({f.first, f.second});
    } else if (click.tagName.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0) {
        pairs = parseQueryString(click.linkValue);
    }
    return pairs;
}

void bindPageElements(platform::Browser* browser, QObject* host, const char* method,
                      QList<clsForward*>& forwarders, QStringList& boundIds) {
    auto eq = [](const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; };
    const platform::PageSnapshot& doc = browser->snapshot();
    // The page file's closing line end lands inside the body; blanks before
    // the text still count.
    QString body = doc.bodyHtml;
    while (body.endsWith(QLatin1Char('\n')) || body.endsWith(QLatin1Char('\r')))
        body.chop(1);
    for (const char* t : {"true", "false", "<XMP>true</XMP>", "<XMP>false</XMP>"})
        if (eq(body, t)) {
            browser->navigate(pageFilePath(true));
            break;
        }
    qDeleteAll(forwarders);
    forwarders.clear();
    boundIds.clear();
    QStringList ids;
    for (const platform::PageElement& el : doc.elements) {
        if (!el.inBody)
            continue;
        bool bind = false;
        if (eq(el.tagName, "INPUT"))
            bind = eq(el.type, "BUTTON") && !el.id.isEmpty() && !eq(el.id.left(8), "NOACTION");
        else if (eq(el.tagName, "A"))
            bind = !el.id.isEmpty() && !eq(el.name, "NONAME");
        if (bind)
            ids << el.id;
    }
    // One call to the page binds them all; binding stops at the first that
    // cannot be bound, as one call each would.
    const int bound = browser->bindClicks(ids);
    for (int i = 0; i < bound; ++i) {
        auto* fwd = new clsForward(host);
        fwd->Set_Destination(host, QString::fromLatin1(method), ids[i]);
        forwarders << fwd;
        boundIds << ids[i];
    }
}

}  // namespace common
