/*
 * Wraps one platform FtpSession so that callers get plain result numbers: 1 for success, anything
 * else a failure. Each operation runs its body through guarded(), which turns exceptions into
 * numbers, and checks connected_ before it touches the session. Connect creates the session and
 * sets connected_; closeAll undoes both, for Disconnect and the destructor alike. Asking for the
 * current directory also fills dirCache_, the base that GetDirListing searches from, so a caller
 * who changes folder must read Directory or IsConnected before listing there.
 */
#include "clinic/core/clsFTP.h"

#include "platform/base/apperror.h"

#include <new>

#include "platform/base/apperror.h"

namespace clinic {

using platform::AppError;
using platform::FtpEntry;
using platform::FtpSession;

namespace {

// One handler shared by all clsFTP objects. The function-local static is built on first use, so
// setting it during start-up doesn't depend on the order in which globals are initialised.
std::function<void(bool)>& busyHandler() {
    static std::function<void(bool)> handler;
    return handler;
}

// Shows the wait state for as long as it lives, whichever way the listing ends.
class BusyGuard {
public:
    BusyGuard() {
        if (busyHandler())
            busyHandler()(true);
    }
    // Destructors are noexcept by default, so a handler that throws here would end the program
    // instead of reaching guarded().
    ~BusyGuard() {
        if (busyHandler())
            busyHandler()(false);
    }
};

constexpr long errInternal = 51;

}  // namespace

void clsFTP::setBusyHandler(std::function<void(bool)> handler) { busyHandler() = std::move(handler); }

clsFTP::clsFTP() = default;

clsFTP::~clsFTP() { closeAll(); }

// Failure is not always negative: 7, 51 and 0 also occur, so callers must compare with ftpSuccess
// rather than test the sign or for non-zero.
template <class F>
qint32 clsFTP::guarded(F&& body) noexcept {
    try {
        return body();
    } catch (const AppError& e) {
        return qint32(e.number());
    } catch (const std::bad_alloc&) {
        return 7;  // out of memory
    } catch (...) {
        return qint32(errInternal);
    }
}

// The property name goes into the error's source, e.g. "clsFTP:Host [Let]".
void clsFTP::raiseIfConnected(const char* property) const {
    if (connected_)
        throw AppError(errConnected, QStringLiteral("clsFTP:%1 [Let]").arg(QLatin1String(property)),
                       QStringLiteral("Cannot change property while connected to FTP server"));
}

void clsFTP::setHost(const QString& HostAddr) {
    raiseIfConnected("Host");
    host_ = HostAddr;
}

void clsFTP::setPort(qint32 HostPort) {
    raiseIfConnected("Port");
    port_ = HostPort;
}

void clsFTP::setUser(const QString& UserName) {
    raiseIfConnected("User");
    user_ = UserName;
}

void clsFTP::setPassword(const QString& password) {
    raiseIfConnected("Password");
    password_ = password;
}

// Not a plain getter: through GetDirName it also resets the base for the next listing.
QString clsFTP::Directory() {
    QString name;
    return GetDirName(name) == ftpSuccess ? name : QStringLiteral("<Unknown>");
}

void clsFTP::setDirectory(const QString& Folder) {
    if (!connected_)
        throw AppError(errNotConnected, QStringLiteral("clsFTP:Directory [Let]"),
                       QStringLiteral("Cannot connect to FTP server"));
    ChangeDir(Folder);
}

bool clsFTP::IsConnected() {
    QString name;
    return GetDirName(name) == ftpSuccess;
}

// Disconnect drops the session and this text with it, so read it before disconnecting.
QString clsFTP::lastResponse() const { return session_ ? session_->lastResponse() : QString(); }

qint32 clsFTP::Connect(const QString& Host, qint32 Port, const QString& User, const QString& Password) {
    return guarded([&]() -> qint32 {
        if (!session_) {
            session_ = std::make_unique<FtpSession>();
            // The agent is handed over only when a session is created; a later setUserAgent takes
            // effect after a Disconnect and a new Connect.
            session_->setUserAgent(userAgent_);
        }
        if (connected_)
            return errConnected;
        // Empty or zero arguments keep what the setters or an earlier call stored. Values given
        // here are kept even when connecting then fails.
        if (!Host.isEmpty())
            host_ = Host;
        if (Port != 0)
            port_ = Port;
        if (!User.isEmpty())
            user_ = User;
        if (!Password.isEmpty())
            password_ = Password;
        // Every real port works; out-of-range numbers fail instead of wrapping.
        const int port = port_ == 0 ? 21 : port_;
        if (!session_->connect(host_, port, user_, password_))
            return errConnect;
        // Set only once session_ exists and has connected, so the other operations may use
        // session_ unchecked whenever connected_ is true.
        connected_ = true;
        return ftpSuccess;
    });
}

// Works without a session too, so a second call or the destructor after Disconnect does nothing
// more.
void clsFTP::closeAll() {
    if (session_)
        session_->close();  // the connection, then the session
    connected_ = false;
    session_.reset();
}

qint32 clsFTP::Disconnect() {
    return guarded([&]() -> qint32 {
        closeAll();
        host_.clear();
        user_.clear();
        password_.clear();
        dirCache_.clear();
        return ftpSuccess;
    });
}

qint32 clsFTP::GetFile(const QString& HostFile, const QString& ToLocalFile, qint32 TransferType) {
    return guarded([&]() -> qint32 {
        if (!connected_)
            return errNotConnected;
        // Only the low two bits choose the mode: 1 is ASCII, while 0, 2 and 3 all transfer as
        // binary.
        const bool ascii = (TransferType & 3) == FTP_TRANSFER_TYPE_ASCII;
        return session_->getFile(HostFile, ToLocalFile, ascii) ? ftpSuccess : errDownload;
    });
}

qint32 clsFTP::PutFile(const QString& LocalFile, const QString& ToHostFile, qint32 TransferType) {
    return guarded([&]() -> qint32 {
        if (!connected_)
            return errNotConnected;
        const bool ascii = (TransferType & 3) == FTP_TRANSFER_TYPE_ASCII;
        return session_->putFile(LocalFile, ToHostFile, ascii) ? ftpSuccess : errPutOrRename;
    });
}

qint32 clsFTP::RenameFile(const QString& FileNameOld, const QString& FileNameNew) {
    return guarded([&]() -> qint32 {
        if (!connected_)
            return errNotConnected;
        return session_->rename(FileNameOld, FileNameNew) ? ftpSuccess : errPutOrRename;
    });
}

qint32 clsFTP::DeleteFile(const QString& FileToDelete) {
    return guarded([&]() -> qint32 {
        if (!connected_)
            return errNotConnected;
        return session_->remove(FileToDelete) ? ftpSuccess : errDelete;
    });
}

qint32 clsFTP::GetDirListing(QStringList& FileNames, QList<qint64>& FileSizes, const QString& SubDir) {
    return guarded([&]() -> qint32 {
        BusyGuard busy;
        // The directory last read (Directory, IsConnected) followed directly
        // by SubDir: with "/top" read, SubDir "/in" searches "/top/in/". A
        // directory change alone does not move the base.
        QString folder = dirCache_ + SubDir;
        addRemFwdSlash(folder, true);
        if (!connected_)
            return errNotConnected;
        // Collected locally, so a listing that can't start leaves the caller's lists as they were.
        QStringList names;
        QList<qint64> sizes;
        FtpEntry entry;
        auto status = session_->findFirst(folder, entry);
        if (status == FtpSession::FindStatus::Failed)
            return errListing;
        while (status == FtpSession::FindStatus::Entry) {
            // The added null guarantees a cut point: cutAtNull answers an empty string for text
            // without one, so "a.txt" alone would come back empty.
            const QString name = cutAtNull(entry.name + QChar(0));
            names << (entry.isDirectory ? name + u'/' : name);
            sizes << (entry.isDirectory ? 0 : entry.size);
            status = session_->findNext(entry);
        }
        session_->findClose();
        FileNames = names;
        FileSizes = sizes;
        return ftpSuccess;
    });
}

// Changes the caller's string in place. An empty path becomes "\" when adding; removing takes off
// one slash at most.
qint32 clsFTP::AddRemSlash(QString& PathName, bool IsSlash) {
    if (IsSlash) {
        if (!PathName.endsWith(u'\\'))
            PathName += u'\\';
    } else if (PathName.endsWith(u'\\')) {
        PathName.chop(1);
    }
    return ftpSuccess;
}

qint32 clsFTP::addRemFwdSlash(QString& path, bool add) {
    if (add) {
        if (!path.endsWith(u'/'))
            path += u'/';
    } else if (path.endsWith(u'/')) {
        path.chop(1);
    }
    return ftpSuccess;
}

QString clsFTP::cutAtNull(const QString& text) {
    const qsizetype at = text.indexOf(QChar(0));
    return at < 0 ? QString() : text.left(at);
}

qint32 clsFTP::GetDirName(QString& name) {
    return guarded([&]() -> qint32 {
        name.clear();
        // Cleared before the checks, so after a failure the next listing starts from "/" plus its
        // SubDir, not from a stale folder.
        dirCache_.clear();
        if (!connected_)
            return errNotConnected;
        // A dead link answers 0 but leaves connected_ set: the setters still raise and Connect
        // still answers errConnected until Disconnect is called.
        if (!session_->checkAlive())
            return 0;
        name = session_->currentDirectory();
        dirCache_ = name;
        return ftpSuccess;
    });
}

qint32 clsFTP::ChangeDir(QString path) {
    return guarded([&]() -> qint32 {
        // The slash is added before the conversion, so "in\sub" becomes "in\sub\" and then
        // "in/sub/"; an empty path becomes "/". path is a copy, so the caller's string stays
        // unchanged.
        AddRemSlash(path, true);
        path.replace(u'\\', u'/');
        if (!connected_)
            return errNotConnected;
        // A refused folder answers 0, as a missing current directory does.
        if (!session_->setCurrentDirectory(path))
            return 0;
        return ftpSuccess;
    });
}

}  // namespace clinic
