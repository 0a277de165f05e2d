#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// One entry of a server directory.
struct FtpEntry {
    QString name;
    qint64 size = 0;
    bool isDirectory = false;
};

// One FTP session on libcurl. The control connection stays open between calls
// (libcurl reuses it); the current directory is kept on the client side and
// every command is sent with an absolute path, so a reconnect behind the scenes
// cannot change what a relative name means.
class FtpSession {
public:
    enum class Tls { Never, Try, Require };
    enum class FindStatus { Entry, End, Failed };

    FtpSession();
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    void setUserAgent(const QString& agent) { userAgent_ = agent; }
    // Seconds to wait for the connection and for each server reply.
    void setTimeouts(int connectSeconds, int responseSeconds);
    // Ask the server for TLS before the log-in; with Try a server without TLS
    // is used in the clear, with Require it is refused.
    void setTls(Tls tls) { tls_ = tls; }
    // A directory listing longer than this fails (a server that never ends
    // its listing must not take the machine's memory); 64 MiB by default.
    void setMaxListingBytes(qint64 bytes) { maxListing_ = bytes; }

    // Connects and logs in for real; false with lastError() when it fails.
    bool connect(const QString& host, int port, const QString& user, const QString& password);
    bool isConnected() const { return curl_ != nullptr; }
    // Sends a NOOP: true when the server still answers on this log-in.
    bool checkAlive();
    void close();

    // ascii selects TYPE A, else TYPE I. An existing local file is replaced only
    // when the whole download has arrived.
    bool getFile(const QString& remotePath, const QString& localPath, bool ascii);
    bool putFile(const QString& localPath, const QString& remotePath, bool ascii);
    bool list(const QString& dir, QList<FtpEntry>& entries);
    bool rename(const QString& from, const QString& to);
    bool remove(const QString& path);

    // Find-first / find-next over one listing; one search open at a time.
    FindStatus findFirst(const QString& dir, FtpEntry& entry);
    FindStatus findNext(FtpEntry& entry);
    void findClose();

    QString currentDirectory() const { return cwd_; }
    // Changes only when the server accepts the directory.
    bool setCurrentDirectory(const QString& path);

    // The text of the server's last reply (all lines of a multi-line reply).
    QString lastResponse() const { return lastResponse_; }
    QString lastError() const { return lastError_; }
    int lastCurlCode() const { return lastCode_; }

    // Absolute, normalised form of path seen from cwd; empty when the path is
    // empty or holds a character that would end an FTP command line.
    static QString resolve(const QString& cwd, const QString& path);
    // One line of an MLSD or LIST reply; false for lines that are no entry of
    // the folder (".", "..", a name with "/" or a control character). Sizes
    // are never below 0.
    static bool parseMlsdLine(const QString& line, FtpEntry& entry);
    static bool parseListLine(const QString& line, FtpEntry& entry);
    // The entries of a whole MLSD or LIST reply (UTF-8, lines ending in CR LF
    // or LF).
    static QList<FtpEntry> parseListing(const QByteArray& reply, bool mlsd);

private:
    struct Request;
    bool perform(Request& request);
    void applyCommonOptions();
    QByteArray urlFor(const QString& absPath, bool directory) const;
    QString absolute(const QString& path);
    void onResponseLine(const QByteArray& line);
    bool listWith(const QString& absDir, bool mlsd, QList<FtpEntry>& entries);
    static size_t debugCallback(void* handle, int type, char* data, size_t size, void* self);

    void* curl_ = nullptr;
    QByteArray base_;  // ftp://host:port/
    QByteArray user_;
    QByteArray password_;
    QString cwd_ = QStringLiteral("/");
    QString userAgent_;
    Tls tls_ = Tls::Try;
    long connectTimeout_ = 30;
    long responseTimeout_ = 60;
    qint64 maxListing_ = qint64(64) << 20;
    int mlsd_ = -1;  // unknown, 0 refused by the server, 1 works

    QString lastResponse_;
    QByteArray replyLines_;
    bool replyDone_ = true;
    QString lastError_;
    int lastCode_ = 0;

    QList<FtpEntry> findEntries_;
    qsizetype findIndex_ = -1;
};

}  // namespace platform
