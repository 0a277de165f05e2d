#pragma once
#include "platform/ftp/ftpsession.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace clinic {


// A client for one session with one FTP server. Operations answer 1 or a
// failure number and never throw; only the property setters raise AppError.
class clsFTP {
public:
    // Object-error base 0x80040000 plus the code, as signed 32-bit numbers.
    static constexpr qint32 ftpSuccess = 1;
    static constexpr qint32 errConnect = qint32(0x800407D1u);       // 2001
    static constexpr qint32 errListing = qint32(0x800407D2u);       // 2002: the folder could not be listed
    static constexpr qint32 errPutOrRename = qint32(0x800407D3u);   // 2003
    static constexpr qint32 errDelete = qint32(0x800407D4u);        // 2004
    static constexpr qint32 errNotConnected = qint32(0x800407D5u);  // 2005
    static constexpr qint32 errDownload = qint32(0x800407D6u);      // 2006
    static constexpr qint32 errConnected = qint32(0x800407D7u);     // 2007
    static constexpr qint32 errSession = qint32(0x800407D8u);       // 2008

    static constexpr qint32 FTP_TRANSFER_TYPE_ASCII = 1;
    static constexpr qint32 FTP_TRANSFER_TYPE_BINARY = 2;

    clsFTP();
    ~clsFTP();
    clsFTP(const clsFTP&) = delete;
    clsFTP& operator=(const clsFTP&) = delete;

    QString Host() const { return host_; }
    void setHost(const QString& HostAddr);
    qint32 Port() const { return port_; }
    void setPort(qint32 HostPort);
    QString User() const { return user_; }
    void setUser(const QString& UserName);
    QString Password() const { return password_; }
    void setPassword(const QString& password);
    // Asks the server; "<Unknown>" when it gives no current directory.
    QString Directory();
    void setDirectory(const QString& Folder);
    // Asks the server each time and refreshes the directory cache.
    bool IsConnected();

    qint32 Connect(const QString& Host = {}, qint32 Port = 0, const QString& User = {},
                   const QString& Password = {});
    qint32 Disconnect();
    qint32 GetFile(const QString& HostFile, const QString& ToLocalFile, qint32 TransferType);
    qint32 PutFile(const QString& LocalFile, const QString& ToHostFile, qint32 TransferType);
    // The arrays come back holding exactly the folder's entries; folders end
    // in "/" with size 0.
    qint32 GetDirListing(QStringList& FileNames, QList<qint64>& FileSizes, const QString& SubDir = {});
    qint32 RenameFile(const QString& FileNameOld, const QString& FileNameNew);
    qint32 DeleteFile(const QString& FileToDelete);
    qint32 AddRemSlash(QString& PathName, bool IsSlash);

    // The user agent of the session (a client setting).
    QString userAgent() const { return userAgent_; }
    void setUserAgent(const QString& agent) { userAgent_ = agent; }
    // The server's last reply, for a caller that wants to show why.
    QString lastResponse() const;

    // Called with true before and false after a directory listing; the window
    // layer shows and restores the wait cursor with it.
    static void setBusyHandler(std::function<void(bool)> handler);

private:
    qint32 GetDirName(QString& name);
    qint32 ChangeDir(QString path);
    qint32 addRemFwdSlash(QString& path, bool add);
    static QString cutAtNull(const QString& text);

    template <class F>
    qint32 guarded(F&& body) noexcept;
    void raiseIfConnected(const char* property) const;
    void closeAll();

    std::unique_ptr<platform::FtpSession> session_;  // the session handle
    bool connected_ = false;               // the connection handle
    QString host_;
    qint32 port_ = 0;
    QString user_;
    QString password_;
    QString dirCache_;
    QString userAgent_ = QStringLiteral("vanto FTP client");
};

}  // namespace clinic
