#include "platform/ftp/ftpsession.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <curl/curl.h>
#include <cctype>
#include <limits>
#include <mutex>

namespace platform {

namespace {

static_assert(CURL_ERROR_SIZE <= 256);

CURL* handle(void* p) { return static_cast<CURL*>(p); }

void globalInit() {
    // curl_global_init is not safe to run twice at once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A character that would end or split an FTP command line.
bool breaksCommand(const QString& text) {
    for (QChar c : text)
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            return true;
    return false;
}

// The host as it goes into the URL, or empty when it is no host name or address
// (a user part, a path or a second port must not ride in on it).
QByteArray hostForUrl(const QString& host) {
    QString h = host.trimmed();
    if (h.startsWith(u'[') && h.endsWith(u']'))
        h = h.mid(1, h.size() - 2);
    if (h.isEmpty())
        return {};
    if (h.contains(u':')) {
        static const QRegularExpression v6(QStringLiteral("^[0-9A-Fa-f:.]+$"));
        return v6.match(h).hasMatch() ? "[" + h.toLatin1() + "]" : QByteArray();
    }
    const QByteArray ace = QUrl::toAce(h);
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return name.match(QString::fromLatin1(ace)).hasMatch() ? ace : QByteArray();
}

size_t writeToDevice(char* data, size_t size, size_t count, void* device) {
    const qint64 n = qint64(size * count);
    return static_cast<QIODevice*>(device)->write(data, n) == n ? size_t(n) : 0;
}

struct BoundedBuffer {
    QByteArray* bytes;
    qint64 limit;
    bool overflowed = false;
};

size_t writeToBuffer(char* data, size_t size, size_t count, void* sink) {
    auto* b = static_cast<BoundedBuffer*>(sink);
    const qint64 n = qint64(size * count);
    if (!b->bytes)
        return size * count;  // not asked for: dropped
    // A reply longer than the limit ends the transfer (a write error).
    if (b->bytes->size() + n > b->limit) {
        b->overflowed = true;
        return 0;
    }
    b->bytes->append(data, qsizetype(n));
    return size * count;
}

// One name of the listed folder: a server's reply that names "..", a path or
// a control character cannot be a file of it, and a caller that fetches it by
// that name would reach elsewhere.
bool isEntryName(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name)
        if (c == u'/' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

size_t readFromDevice(char* data, size_t size, size_t count, void* device) {
    const qint64 n = static_cast<QIODevice*>(device)->read(data, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

}  // namespace

struct FtpSession::Request {
    QByteArray url;
    bool nobody = false;
    bool ascii = false;
    QList<QByteArray> quote;
    const char* customRequest = nullptr;
    QIODevice* sink = nullptr;
    QByteArray* buffer = nullptr;
    qint64 bufferLimit = std::numeric_limits<qint64>::max();
    bool bufferOverflowed = false;  // set by perform
    QIODevice* source = nullptr;
    qint64 uploadSize = -1;
};

FtpSession::FtpSession() { globalInit(); }

FtpSession::~FtpSession() { close(); }

void FtpSession::setTimeouts(int connectSeconds, int responseSeconds) {
    connectTimeout_ = connectSeconds;
    responseTimeout_ = responseSeconds;
}

void FtpSession::close() {
    findClose();
    if (curl_) {
        curl_easy_cleanup(handle(curl_));  // sends QUIT on the open connection
        curl_ = nullptr;
    }
    password_.fill('\0');
    password_.clear();
    user_.clear();
    base_.clear();
    cwd_ = QStringLiteral("/");
    mlsd_ = -1;
}

bool FtpSession::connect(const QString& host, int port, const QString& user, const QString& password) {
    close();
    lastResponse_.clear();
    lastCode_ = CURLE_OK;
    if (port < 1 || port > 65535) {
        lastCode_ = CURLE_URL_MALFORMAT;
        lastError_ = QStringLiteral("端口号%1超出范围").arg(port);
        return false;
    }
    const QByteArray h = hostForUrl(host);
    if (h.isEmpty()) {
        lastCode_ = CURLE_URL_MALFORMAT;
        lastError_ = QStringLiteral("主机名无效");
        return false;
    }
    if (breaksCommand(user) || breaksCommand(password)) {
        lastCode_ = CURLE_LOGIN_DENIED;
        lastError_ = QStringLiteral("用户名或密码中含有无效字符");
        return false;
    }
    curl_ = curl_easy_init();
    if (!curl_) {
        lastCode_ = CURLE_FAILED_INIT;
        lastError_ = QStringLiteral("无法启动FTP组件");
        return false;
    }
    base_ = "ftp://" + h + ":" + QByteArray::number(port) + "/";
    user_ = user.toUtf8();
    password_ = password.toUtf8();

    // The log-in happens on the first command; the NOOP makes it happen now.
    Request r;
    r.url = base_;
    r.nobody = true;
    r.quote = {"NOOP"};
    if (!perform(r)) {
        const QString error = lastError_;
        const int code = lastCode_;
        close();
        lastError_ = error;
        lastCode_ = code;
        return false;
    }
    char* entry = nullptr;
    if (curl_easy_getinfo(handle(curl_), CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry && entry[0] == '/')
        cwd_ = resolve(QStringLiteral("/"), QString::fromUtf8(entry));
    if (cwd_.isEmpty())
        cwd_ = QStringLiteral("/");
    return true;
}

bool FtpSession::checkAlive() {
    if (!curl_)
        return false;
    Request r;
    r.url = base_;
    r.nobody = true;
    r.quote = {"NOOP"};
    return perform(r);
}

void FtpSession::applyCommonOptions() {
    CURL* c = handle(curl_);
    curl_easy_reset(c);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, user_.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password_.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, connectTimeout_);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, responseTimeout_);
    // A transfer that stalls for as long as a reply may take is given up.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, responseTimeout_);
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     tls_ == Tls::Require ? long(CURLUSESSL_ALL)
                     : tls_ == Tls::Try   ? long(CURLUSESSL_TRY)
                                          : long(CURLUSESSL_NONE));
    if (!userAgent_.isEmpty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, userAgent_.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &FtpSession::debugCallback);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
}

bool FtpSession::perform(Request& r) {
    if (!curl_) {
        lastCode_ = CURLE_FAILED_INIT;
        lastError_ = QStringLiteral("未连接到FTP服务器");
        return false;
    }
    applyCommonOptions();
    CURL* c = handle(curl_);
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_URL, r.url.constData());
    if (r.nobody)
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    if (r.ascii)
        curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 1L);
    if (r.customRequest)
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, r.customRequest);
    curl_slist* quote = nullptr;
    for (const QByteArray& q : r.quote)
        quote = curl_slist_append(quote, q.constData());
    if (quote)
        curl_easy_setopt(c, CURLOPT_QUOTE, quote);
    BoundedBuffer buffer{r.buffer, r.bufferLimit};
    if (r.sink) {
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeToDevice);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, r.sink);
    } else {
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeToBuffer);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &buffer);
    }
    if (r.source) {
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, &readFromDevice);
        curl_easy_setopt(c, CURLOPT_READDATA, r.source);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(r.uploadSize));
    }
    const CURLcode rc = curl_easy_perform(c);
    r.bufferOverflowed = buffer.overflowed;
    // The buffer and the lists die here; the handle must not point at them.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(quote);
    lastCode_ = rc;
    if (rc != CURLE_OK) {
        lastError_ = error[0] ? QString::fromUtf8(error).trimmed() : QString::fromUtf8(curl_easy_strerror(rc));
        return false;
    }
    lastError_.clear();
    return true;
}

size_t FtpSession::debugCallback(void*, int type, char* data, size_t size, void* self) {
    // Only the server's replies are kept: what we send holds the password.
    if (type == CURLINFO_HEADER_IN) {
        const QByteArray chunk(data, qsizetype(size));
        for (const QByteArray& line : chunk.split('\n')) {
            const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
            if (!l.isEmpty())
                static_cast<FtpSession*>(self)->onResponseLine(l);
        }
    }
    return 0;
}

void FtpSession::onResponseLine(const QByteArray& line) {
    if (replyDone_)
        replyLines_.clear();
    else
        replyLines_ += "\r\n";
    replyLines_ += line;
    replyDone_ = line.size() >= 3 && std::isdigit(uchar(line[0])) && std::isdigit(uchar(line[1])) &&
                 std::isdigit(uchar(line[2])) && (line.size() == 3 || line[3] == ' ');
    lastResponse_ = QString::fromUtf8(replyLines_);
}

QString FtpSession::resolve(const QString& cwd, const QString& path) {
    if (path.isEmpty() || breaksCommand(path) || breaksCommand(cwd))
        return {};
    const QString full = path.startsWith(u'/') ? path : cwd + u'/' + path;
    QStringList parts;
    for (const QString& seg : full.split(u'/', Qt::SkipEmptyParts)) {
        if (seg == u".")
            continue;
        if (seg == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << seg;
    }
    return u'/' + parts.join(u'/');
}

QString FtpSession::absolute(const QString& path) {
    const QString abs = resolve(cwd_, path);
    if (abs.isEmpty()) {
        lastCode_ = CURLE_URL_MALFORMAT;
        lastError_ = QStringLiteral("服务器上的路径无效");
    }
    return abs;
}

QByteArray FtpSession::urlFor(const QString& absPath, bool directory) const {
    // %2F makes the path absolute from the server's root, not the log-in folder.
    QByteArray url = base_ + "%2F";
    const QStringList segs = absPath.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < segs.size(); ++i) {
        if (i)
            url += '/';
        url += QUrl::toPercentEncoding(segs[i]);
    }
    if (directory && !segs.isEmpty())
        url += '/';
    return url;
}

bool FtpSession::getFile(const QString& remotePath, const QString& localPath, bool ascii) {
    const QString abs = absolute(remotePath);
    if (abs.isEmpty() || abs == u"/")
        return false;
    if (!curl_) {
        lastCode_ = CURLE_FAILED_INIT;
        lastError_ = QStringLiteral("未连接到FTP服务器");
        return false;
    }
    QSaveFile out(localPath);
    if (!out.open(QIODevice::WriteOnly)) {
        lastCode_ = CURLE_WRITE_ERROR;
        lastError_ = QStringLiteral("无法写入本地文件“%1”：%2").arg(localPath, out.errorString());
        return false;
    }
    Request r;
    r.url = urlFor(abs, false);
    r.ascii = ascii;
    r.sink = &out;
    if (!perform(r)) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        lastCode_ = CURLE_WRITE_ERROR;
        lastError_ = QStringLiteral("无法写入本地文件“%1”：%2").arg(localPath, out.errorString());
        return false;
    }
    return true;
}

bool FtpSession::putFile(const QString& localPath, const QString& remotePath, bool ascii) {
    const QString abs = absolute(remotePath);
    if (abs.isEmpty() || abs == u"/")
        return false;
    QFile in(localPath);
    if (!in.open(QIODevice::ReadOnly)) {
        lastCode_ = CURLE_READ_ERROR;
        lastError_ = QStringLiteral("无法读取本地文件“%1”：%2").arg(localPath, in.errorString());
        return false;
    }
    Request r;
    r.url = urlFor(abs, false);
    r.ascii = ascii;
    r.source = &in;
    r.uploadSize = in.size();
    return perform(r);
}

bool FtpSession::listWith(const QString& absDir, bool mlsd, QList<FtpEntry>& entries) {
    QByteArray text;
    Request r;
    r.url = urlFor(absDir, true);
    r.customRequest = mlsd ? "MLSD" : nullptr;  // without it a folder URL is listed by LIST
    r.buffer = &text;
    r.bufferLimit = maxListing_;
    if (!perform(r)) {
        if (r.bufferOverflowed)
            lastError_ = QStringLiteral("目录列表超过%1字节").arg(maxListing_);
        return false;
    }
    entries = parseListing(text, mlsd);
    return true;
}

QList<FtpEntry> FtpSession::parseListing(const QByteArray& reply, bool mlsd) {
    QList<FtpEntry> entries;
    for (QByteArray line : reply.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        FtpEntry e;
        const QString l = QString::fromUtf8(line);
        if (mlsd ? parseMlsdLine(l, e) : parseListLine(l, e))
            entries << e;
    }
    return entries;
}

bool FtpSession::list(const QString& dir, QList<FtpEntry>& entries) {
    entries.clear();
    const QString abs = dir.isEmpty() ? cwd_ : absolute(dir);
    if (abs.isEmpty())
        return false;
    if (mlsd_ != 0) {
        if (listWith(abs, true, entries)) {
            mlsd_ = 1;
            return true;
        }
        // Only a server that refuses MLSD itself is asked again with LIST.
        if (mlsd_ == 1 || lastCode_ != CURLE_FTP_COULDNT_RETR_FILE)
            return false;
        mlsd_ = 0;
        entries.clear();
    }
    return listWith(abs, false, entries);
}

bool FtpSession::rename(const QString& from, const QString& to) {
    const QString a = absolute(from);
    const QString b = a.isEmpty() ? QString() : absolute(to);
    if (a.isEmpty() || b.isEmpty())
        return false;
    Request r;
    r.url = base_;
    r.nobody = true;
    r.quote = {"RNFR " + a.toUtf8(), "RNTO " + b.toUtf8()};
    return perform(r);
}

bool FtpSession::remove(const QString& path) {
    const QString a = absolute(path);
    if (a.isEmpty())
        return false;
    Request r;
    r.url = base_;
    r.nobody = true;
    r.quote = {"DELE " + a.toUtf8()};
    return perform(r);
}

bool FtpSession::setCurrentDirectory(const QString& path) {
    const QString a = absolute(path);
    if (a.isEmpty())
        return false;
    // The server's CWD decides whether the folder is there.
    Request r;
    r.url = urlFor(a, true);
    r.nobody = true;
    if (!perform(r))
        return false;
    cwd_ = a;
    return true;
}

FtpSession::FindStatus FtpSession::findFirst(const QString& dir, FtpEntry& entry) {
    findClose();
    if (!list(dir, findEntries_))
        return FindStatus::Failed;
    findIndex_ = 0;
    return findNext(entry);
}

FtpSession::FindStatus FtpSession::findNext(FtpEntry& entry) {
    if (findIndex_ < 0 || findIndex_ >= findEntries_.size())
        return FindStatus::End;
    entry = findEntries_.at(findIndex_++);
    return FindStatus::Entry;
}

void FtpSession::findClose() {
    findEntries_.clear();
    findIndex_ = -1;
}

bool FtpSession::parseMlsdLine(const QString& line, FtpEntry& entry) {
    const qsizetype sp = line.indexOf(u' ');
    if (sp < 0)
        return false;
    const QString name = line.mid(sp + 1);
    QString type;
    qint64 size = 0;
    for (const QString& fact : line.left(sp).split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = fact.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = fact.left(eq).toLower();
        const QString value = fact.mid(eq + 1);
        if (key == u"type")
            type = value.toLower();
        else if (key == u"size")
            size = value.toLongLong();
    }
    if (type == u"cdir" || type == u"pdir" || !isEntryName(name))
        return false;
    entry.name = name;
    entry.isDirectory = type == u"dir";
    entry.size = entry.isDirectory ? 0 : std::max<qint64>(size, 0);
    return true;
}

bool FtpSession::parseListLine(const QString& line, FtpEntry& entry) {
    static const QRegularExpression unixLine(QStringLiteral(
        R"(^([-dlbcps])\S{9}\S?\s+\d+\s+\S+\s+(?:\S+\s+)?(\d+)\s+\w{3}\s+\d{1,2}\s+(?:\d{1,2}:\d{2}|\d{4})\s(.*)$)"));
    static const QRegularExpression dosLine(
        QStringLiteral(R"(^\d{2}-\d{2}-\d{2,4}\s+\d{1,2}:\d{2}\s*(?:[AaPp][Mm])?\s+(<DIR>|\d+)\s+(.*)$)"));
    QString name;
    if (const auto m = unixLine.match(line); m.hasMatch()) {
        name = m.captured(3);
        const QChar kind = m.captured(1).at(0);
        if (kind == u'l') {
            const qsizetype arrow = name.indexOf(QStringLiteral(" -> "));
            if (arrow >= 0)
                name.truncate(arrow);
        }
        entry.isDirectory = kind == u'd';
        entry.size = entry.isDirectory ? 0 : m.captured(2).toLongLong();
    } else if (const auto d = dosLine.match(line); d.hasMatch()) {
        name = d.captured(2);
        entry.isDirectory = d.captured(1) == u"<DIR>";
        entry.size = entry.isDirectory ? 0 : d.captured(1).toLongLong();
    } else {
        return false;
    }
    if (!isEntryName(name))
        return false;
    entry.name = name;
    return true;
}

}  // namespace platform
