#include "clinic/core/tests/ftpserver.h"
#include "platform/base/apperror.h"
#include "clinic/core/clsFTP.h"
#include "platform/ftp/ftpsession.h"
#include "testsupport/plainreason.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using clinic::clsFTP;
using platform::FtpEntry;
using platform::FtpSession;

namespace {

// A file that cannot be opened reads as "<missing>", so a comparison tells an absent file from an
// empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Makes the parent folders first, so a path like "sub/old.txt" also creates "sub". A failed ASSERT
// here leaves only this helper, and the calling test goes on with the failure recorded. The file
// is closed on return, so the client or server can read the full contents next.
void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
}

const QString host = QStringLiteral("127.0.0.1");
// The login comes from the test server's own constants, so client and server cannot drift apart.
const QString user = QString::fromLatin1(FtpTestServer::user);
const QString password = QString::fromLatin1(FtpTestServer::password);

class FtpTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works against a server
    // that did not start.
    void SetUp() override {
        const QString error = server.start();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // The ASSERT leaves only this helper: after a failed login the test body still runs, and its
    // later checks fail as well.
    void connect() { ASSERT_EQ(ftp.Connect(host, server.port(), user, password), 1) << ftp.lastResponse().toStdString(); }

    // Members are destroyed in reverse order, so the client goes before the local folder and the
    // server. Keep the server declared first, or it would be gone while the client still exists.
    FtpTestServer server;
    QTemporaryDir local;
    clsFTP ftp;
};

}  // namespace

TEST_F(FtpTest, ConnectLocksTheLoginPropertiesUntilDisconnect) {
    connect();
    EXPECT_TRUE(ftp.IsConnected());
    EXPECT_EQ(ftp.Directory(), QStringLiteral("/"));

    struct Case {
        const char* source;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"clsFTP:Host [Let]", [&] { ftp.setHost("example.org"); }},
        {"clsFTP:Port [Let]", [&] { ftp.setPort(2121); }},
        {"clsFTP:User [Let]", [&] { ftp.setUser("other"); }},
        {"clsFTP:Password [Let]", [&] { ftp.setPassword("other"); }},
    };
    for (const Case& c : cases) {
        // ADD_FAILURE does not end the test, so one setter that fails to raise still lets the
        // others be checked.
        try {
            c.set();
            ADD_FAILURE() << c.source << " did not raise";
        } catch (const platform::AppError& e) {
            EXPECT_EQ(e.number(), -2147219497) << c.source;
            EXPECT_EQ(e.source(), QString::fromLatin1(c.source));
            EXPECT_EQ(e.description(), QStringLiteral("Cannot change property while connected to FTP server"));
        }
    }
    // The refused setters must not have stored their values before raising: all four properties
    // still hold what Connect was given.
    EXPECT_EQ(ftp.Host(), host);
    EXPECT_EQ(ftp.Port(), server.port());
    EXPECT_EQ(ftp.User(), user);
    EXPECT_EQ(ftp.Password(), password);

    // A second Connect keeps the first connection working.
    EXPECT_EQ(ftp.Connect(host, server.port(), user, password), clsFTP::errConnected);
    // Pins the number itself, so changing the constant fails here even though the check above
    // would still pass.
    EXPECT_EQ(clsFTP::errConnected, -2147219497);
    EXPECT_TRUE(ftp.IsConnected());

    // Disconnect clears the host, user and password but keeps the port, so a later Connect needs
    // the other three again.
    EXPECT_EQ(ftp.Disconnect(), 1);
    EXPECT_EQ(ftp.Host(), QString());
    EXPECT_EQ(ftp.User(), QString());
    EXPECT_EQ(ftp.Password(), QString());
    EXPECT_EQ(ftp.Port(), server.port());
    EXPECT_FALSE(ftp.IsConnected());
    EXPECT_EQ(ftp.Directory(), QStringLiteral("<Unknown>"));
    ftp.setHost(host);  // allowed again
    EXPECT_EQ(ftp.Host(), host);
}

TEST_F(FtpTest, ConnectWithoutArgumentsUsesStoredPropertiesOnAHighPort) {
    ftp.setHost(host);
    ftp.setPort(server.port());
    ftp.setUser(user);
    ftp.setPassword(password);
    // Ports above 32767 are ordinary ports, not a signed 16-bit overflow.
    if (server.port() <= 32767)
        GTEST_LOG_(INFO) << "server port " << server.port() << " is not above 32767 this time";
    EXPECT_EQ(ftp.Connect(), 1);
    EXPECT_TRUE(ftp.IsConnected());
}

TEST_F(FtpTest, OperationsWhileNotConnectedAnswerNotConnected) {
    // Both lists start filled, so the check on names below shows that a refused listing leaves the
    // caller's list as it was.
    QStringList names{"keep"};
    QList<qint64> sizes{7};
    EXPECT_EQ(ftp.GetFile("a", local.filePath("a"), 2), clsFTP::errNotConnected);
    EXPECT_EQ(ftp.PutFile(local.filePath("a"), "a", 2), clsFTP::errNotConnected);
    EXPECT_EQ(ftp.GetDirListing(names, sizes), clsFTP::errNotConnected);
    EXPECT_EQ(ftp.RenameFile("a", "b"), clsFTP::errNotConnected);
    EXPECT_EQ(ftp.DeleteFile("a"), clsFTP::errNotConnected);
    EXPECT_EQ(clsFTP::errNotConnected, -2147219499);
    EXPECT_EQ(names, QStringList{"keep"});
    EXPECT_FALSE(ftp.IsConnected());
    // The methods above return the error number, while setting Directory without a connection
    // raises it as an AppError.
    try {
        ftp.setDirectory("/");
        ADD_FAILURE() << "Directory set did not raise";
    } catch (const platform::AppError& e) {
        EXPECT_EQ(e.number(), -2147219499);
        EXPECT_EQ(e.source(), QStringLiteral("clsFTP:Directory [Let]"));
        EXPECT_EQ(e.description(), QStringLiteral("Cannot connect to FTP server"));
    }
}

TEST_F(FtpTest, FailedLoginsAnswerConnectFailedAndAllowARetry) {
    // The login is refused by the server, not by the client: the reply kept in lastResponse is the
    // server's 530, and it must not repeat the password that was tried.
    EXPECT_EQ(ftp.Connect(host, server.port(), user, "wrong"), clsFTP::errConnect);
    EXPECT_EQ(clsFTP::errConnect, -2147219503);
    EXPECT_FALSE(ftp.IsConnected());
    EXPECT_TRUE(ftp.lastResponse().startsWith("530")) << ftp.lastResponse().toStdString();
    EXPECT_FALSE(ftp.lastResponse().contains("wrong"));

    struct Case {
        QString host;
        qint32 port;
    } const bad[] = {
        {host, 70000},                              // not a port
        {host, -5},                                 // not a port
        {"tester@127.0.0.1", server.port()},        // a user part smuggled in the host
        {"127.0.0.1/x", server.port()},             // a path in the host
    };
    // Each case gets a new client, so nothing stored by one failed attempt can help or hide the
    // next. The two bad hosts come with the right port, user and password, so it is the form of
    // the host that has to be refused.
    for (const Case& c : bad) {
        clsFTP other;
        EXPECT_EQ(other.Connect(c.host, c.port, user, password), clsFTP::errConnect) << c.host.toStdString() << ":" << c.port;
    }
    // The password in the session is the stored one; the right one now works.
    EXPECT_EQ(ftp.Connect("", 0, "", password), 1);
    // The call above passed 0 as the port and still reached the server, so the port came from the
    // first attempt: a Connect that fails at login keeps its arguments for a retry.
    EXPECT_TRUE(ftp.IsConnected());
}

TEST_F(FtpTest, PutAndGetKeepTheBytesUnderAChineseName) {
    connect();
    QByteArray data;
    // 7 has no factor in common with 256, so the bytes run through all 256 values, CR, LF and NUL
    // among them, before repeating. A transfer that changed line ends or stopped at a NUL would
    // show up. 70000 bytes is also more than 65536.
    for (int i = 0; i < 70000; ++i)
        data.append(char(i * 7 % 256));
    const QString source = local.filePath("source.bin");
    writeFile(source, data);

    const QString name = QStringLiteral("体检报告 2024.bin");
    EXPECT_EQ(ftp.PutFile(source, name, clsFTP::FTP_TRANSFER_TYPE_BINARY), 1) << ftp.lastResponse().toStdString();
    EXPECT_EQ(readAll(server.rootFile(name)), data);

    // An existing local file is overwritten.
    const QString target = local.filePath("下载.bin");
    writeFile(target, "old contents");
    EXPECT_EQ(ftp.GetFile(name, target, clsFTP::FTP_TRANSFER_TYPE_BINARY), 1);
    EXPECT_EQ(readAll(target), data);

    // An ASCII transfer works too (whether the server changes line ends is its affair).
    writeFile(server.rootFile("text.txt"), "line one\nline two\n");
    EXPECT_EQ(ftp.GetFile("text.txt", target, clsFTP::FTP_TRANSFER_TYPE_ASCII), 1);
    // The target held 70000 bytes and now gets a text of 18, so an overwrite that did not shorten
    // the file would leave a tail and fail. CR LF is folded to LF because either form is accepted
    // in ASCII mode.
    EXPECT_EQ(readAll(target).replace("\r\n", "\n"), QByteArray("line one\nline two\n"));
    EXPECT_EQ(ftp.GetFile("text.txt", target, clsFTP::FTP_TRANSFER_TYPE_BINARY), 1);
    EXPECT_EQ(readAll(target), QByteArray("line one\nline two\n"));
}

TEST_F(FtpTest, MissingFilesAnswerTheirFailureNumbers) {
    connect();
    const QString target = local.filePath("keep.txt");
    writeFile(target, "precious");
    // A failed download leaves the local file as it was.
    EXPECT_EQ(ftp.GetFile("no-such-file.txt", target, 2), clsFTP::errDownload);
    EXPECT_EQ(clsFTP::errDownload, -2147219498);
    EXPECT_EQ(readAll(target), QByteArray("precious"));
    // The failed download must not leave a partial or temporary file beside the target either.
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files), QStringList{"keep.txt"});

    writeFile(server.rootFile("there.txt"), "x");
    // Here the remote file exists and the local folder does not. GetFile does not create the
    // folder, and it answers the same number as for a missing remote file, so the number alone
    // does not say which side failed.
    EXPECT_EQ(ftp.GetFile("there.txt", local.filePath("no-folder/there.txt"), 2), clsFTP::errDownload);
    EXPECT_EQ(ftp.PutFile(local.filePath("no-such-local"), "up.txt", 2), clsFTP::errPutOrRename);
    EXPECT_FALSE(QFile::exists(server.rootFile("up.txt")));
    EXPECT_EQ(ftp.RenameFile("no-such-file.txt", "b.txt"), clsFTP::errPutOrRename);
    EXPECT_EQ(ftp.DeleteFile("no-such-file.txt"), clsFTP::errDelete);
    EXPECT_EQ(clsFTP::errDelete, -2147219500);
    // None of these failures ends the session, so the caller can go on without connecting again.
    EXPECT_TRUE(ftp.IsConnected());
}

TEST_F(FtpTest, RenameAndDelete) {
    connect();
    writeFile(server.rootFile("sub/old.txt"), "abc");
    ftp.setDirectory("sub");
    // Bare names are taken from the current directory, "/sub" here, while names starting with "/"
    // are taken from the root. The second rename therefore also moves the file out of "sub".
    EXPECT_EQ(ftp.RenameFile("old.txt", "新名.txt"), 1);
    EXPECT_FALSE(QFile::exists(server.rootFile("sub/old.txt")));
    EXPECT_EQ(readAll(server.rootFile("sub/新名.txt")), QByteArray("abc"));
    EXPECT_EQ(ftp.RenameFile("/sub/新名.txt", "/moved.txt"), 1);
    EXPECT_EQ(readAll(server.rootFile("moved.txt")), QByteArray("abc"));
    EXPECT_EQ(ftp.DeleteFile("/moved.txt"), 1);
    EXPECT_FALSE(QFile::exists(server.rootFile("moved.txt")));

    // A line break in a name cannot append a command of its own.
    writeFile(server.rootFile("victim.txt"), "v");
    EXPECT_EQ(ftp.RenameFile("a\r\nDELE /victim.txt", "b"), clsFTP::errPutOrRename);
    EXPECT_EQ(ftp.DeleteFile("x\nDELE /victim.txt"), clsFTP::errDelete);
    EXPECT_TRUE(QFile::exists(server.rootFile("victim.txt")));
}

TEST_F(FtpTest, CurrentDirectoryGetAndSet) {
    connect();
    QDir(server.root()).mkpath("sub/深层");
    ftp.setDirectory("sub");
    EXPECT_EQ(ftp.Directory(), QStringLiteral("/sub"));
    ftp.setDirectory("\\sub\\深层");  // backslashes are sent as slashes
    EXPECT_EQ(ftp.Directory(), QStringLiteral("/sub/深层"));
    // A refused change raises nothing, unlike setting Directory while not connected. A caller
    // learns of it only by reading Directory afterwards.
    ftp.setDirectory("missing");  // refused: stays where it was
    EXPECT_EQ(ftp.Directory(), QStringLiteral("/sub/深层"));
    EXPECT_TRUE(ftp.IsConnected());

    const QString source = local.filePath("f.txt");
    writeFile(source, "here");
    EXPECT_EQ(ftp.PutFile(source, "f.txt", 2), 1);
    EXPECT_EQ(readAll(server.rootFile("sub/深层/f.txt")), QByteArray("here"));

    ftp.setDirectory("..");
    EXPECT_EQ(ftp.Directory(), QStringLiteral("/sub"));
    EXPECT_EQ(ftp.GetFile("深层/f.txt", local.filePath("back.txt"), 2), 1);
    EXPECT_EQ(readAll(local.filePath("back.txt")), QByteArray("here"));
}

TEST_F(FtpTest, ListingGivesNamesSizesAndFolders) {
    writeFile(server.rootFile("a.txt"), "12345");
    writeFile(server.rootFile("大文件 one.dat"), QByteArray(3000, 'z'));
    writeFile(server.rootFile("子目录/inner.txt"), "1234567");
    QDir(server.root()).mkpath("empty");
    connect();

    // Stale contents of the arrays do not survive a listing.
    QStringList names{"stale1", "stale2", "stale3", "stale4", "stale5"};
    QList<qint64> sizes{9, 9, 9, 9, 9};
    EXPECT_EQ(ftp.GetDirListing(names, sizes), 1);
    // Must hold before the loop, which uses one index for both lists. The map then makes the
    // comparison independent of the order in which the server lists entries.
    ASSERT_EQ(names.size(), sizes.size());
    QMap<QString, qint64> got;
    for (qsizetype i = 0; i < names.size(); ++i)
        got[names[i]] = sizes[i];
    const QMap<QString, qint64> want{{"a.txt", 5}, {"大文件 one.dat", 3000}, {"子目录/", 0}, {"empty/", 0}};
    EXPECT_EQ(got, want);

    // Names come back relative to the listed folder: "inner.txt", without "子目录/" in front.
    EXPECT_EQ(ftp.GetDirListing(names, sizes, "子目录"), 1);
    EXPECT_EQ(names, QStringList{"inner.txt"});
    EXPECT_EQ(sizes, QList<qint64>{7});

    // An empty folder is a success that empties both lists; a folder that does not exist, below,
    // is an error that leaves names alone.
    EXPECT_EQ(ftp.GetDirListing(names, sizes, "empty"), 1);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(sizes.isEmpty());

    names = QStringList{"keep"};
    EXPECT_EQ(ftp.GetDirListing(names, sizes, "no-such-folder"), clsFTP::errListing);
    EXPECT_EQ(names, QStringList{"keep"});
}

TEST_F(FtpTest, ListingStartsFromTheDirectoryLastReadNotFromADirectoryChange) {
    // The tree gives each possible search folder its own contents: "/top/in" holds deep.txt,
    // "/topin" holds x.txt, and the root and "/top" differ too. The names returned therefore tell
    // which folder was really searched.
    writeFile(server.rootFile("top/in/deep.txt"), "12");
    writeFile(server.rootFile("top/t.txt"), "1");
    writeFile(server.rootFile("topin/x.txt"), "123");
    writeFile(server.rootFile("r.txt"), "1");
    connect();
    QStringList names;
    QList<qint64> sizes;
    // ChangeDir alone leaves the base empty: the search folder is SubDir
    // alone, the server's root for an empty one.
    ftp.setDirectory("/top");
    EXPECT_EQ(ftp.GetDirListing(names, sizes), 1);
    names.sort();
    EXPECT_EQ(names, (QStringList{"r.txt", "top/", "topin/"}));
    EXPECT_EQ(ftp.GetDirListing(names, sizes, "/top/in"), 1);
    EXPECT_EQ(names, QStringList{"deep.txt"});

    // Reading Directory sets the base ("/top", no trailing slash); SubDir
    // follows it directly.
    EXPECT_EQ(ftp.Directory(), QStringLiteral("/top"));
    // Base and SubDir are joined as plain text: "/top" and "/in" give "/top/in", while "/top" and
    // "in" give "/topin", a different folder.
    EXPECT_EQ(ftp.GetDirListing(names, sizes, "/in"), 1);
    EXPECT_EQ(names, QStringList{"deep.txt"});
    EXPECT_EQ(sizes, QList<qint64>{2});
    EXPECT_EQ(ftp.GetDirListing(names, sizes, "in"), 1);  // "/topin/"
    EXPECT_EQ(names, QStringList{"x.txt"});
    EXPECT_EQ(ftp.GetDirListing(names, sizes), 1);  // "/top/"
    names.sort();
    EXPECT_EQ(names, (QStringList{"in/", "t.txt"}));

    // Changing again keeps that base until the next reading.
    ftp.setDirectory("/top/in");
    EXPECT_EQ(ftp.GetDirListing(names, sizes), 1);
    names.sort();
    EXPECT_EQ(names, (QStringList{"in/", "t.txt"}));
    // IsConnected moves the base as well, from "/top" to "/top/in", so the same listing call now
    // finds deep.txt. Adding or removing an IsConnected call changes what a later listing
    // searches.
    EXPECT_TRUE(ftp.IsConnected());  // a reading
    EXPECT_EQ(ftp.GetDirListing(names, sizes), 1);
    EXPECT_EQ(names, QStringList{"deep.txt"});
}

TEST_F(FtpTest, AStoppedServerIsNoLongerConnected) {
    connect();
    writeFile(server.rootFile("a.txt"), "a");
    server.stop();
    EXPECT_FALSE(ftp.IsConnected());
    EXPECT_EQ(ftp.Directory(), QStringLiteral("<Unknown>"));
    // The client had connected and never called Disconnect, so the answer is errDownload and not
    // errNotConnected, although IsConnected is already false.
    EXPECT_EQ(ftp.GetFile("a.txt", local.filePath("a.txt"), 2), clsFTP::errDownload);
    EXPECT_FALSE(QFile::exists(local.filePath("a.txt")));
    EXPECT_EQ(ftp.Disconnect(), 1);
}

TEST(FtpSlash, AddRemSlash) {
    clsFTP ftp;
    struct Case {
        QString in;
        bool add;
        QString out;
    } const cases[] = {
        {"a", true, "a\\"}, {"a\\", true, "a\\"}, {"", true, "\\"},
        {"a\\", false, "a"}, {"a\\\\", false, "a\\"}, {"a", false, "a"}, {"a/", true, "a/\\"},
    };
    for (const Case& c : cases) {
        // AddRemSlash changes its argument in place, so it gets a copy. Adding does nothing when a
        // backslash already ends the path, but a forward slash does not count: "a/" becomes "a/\".
        // Removing takes off one backslash only, so two leave one.
        QString p = c.in;
        EXPECT_EQ(ftp.AddRemSlash(p, c.add), 1);
        EXPECT_EQ(p, c.out) << c.in.toStdString();
    }
}

// What the session refuses before it reaches a server is told in Chinese.
TEST(FtpSessionReasons, RefusalsOfOurOwnAreChinese) {
    QTemporaryDir local;
    const QString missing = local.filePath("无此文件.txt");
    QList<FtpEntry> entries;
    struct Case {
        const char* what;
        std::function<bool(FtpSession&)> call;
        QString reason;
    } const cases[] = {
        {"port 0", [](FtpSession& s) { return s.connect(host, 0, user, password); }, "端口号0超出范围"},
        {"no host", [](FtpSession& s) { return s.connect(" ", 21, user, password); }, "主机名无效"},
        {"a line break in the user",
         [](FtpSession& s) { return s.connect(host, 21, "a\r\nDELE b", password); }, "用户名或密码中含有无效字符"},
        {"not connected", [&](FtpSession& s) { return s.getFile("a.txt", local.filePath("a.txt"), false); },
         "未连接到FTP服务器"},
        {"listing not connected", [&](FtpSession& s) { return s.list("/", entries); }, "未连接到FTP服务器"},
        {"a command in the path", [&](FtpSession& s) { return s.rename("a\r\nDELE b", "c"); }, "服务器上的路径无效"},
    };
    // Every case uses a new, never connected session, so lastError cannot be left over from an
    // earlier case. The rename with a line break is answered with the path reason and not "not
    // connected", so the path is checked before the connection.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FtpSession session;
        EXPECT_FALSE(c.call(session));
        EXPECT_EQ(session.lastError(), c.reason);
        EXPECT_TRUE(testsupport::isPlainChinese(session.lastError(), {"FTP"}));
    }
    // The local file named; why it cannot be read is the system's own text.
    FtpSession session;
    // This session is not connected either, yet the reason names the local file: putFile tries the
    // local file first.
    EXPECT_FALSE(session.putFile(missing, "a.txt", false));
    EXPECT_TRUE(session.lastError().startsWith("无法读取本地文件“" + missing + "”：")) << session.lastError().toStdString();
}

TEST(FtpSessionParse, ListLines) {
    struct Case {
        const char* line;
        bool ok;
        QString name;
        qint64 size;
        bool dir;
    } const cases[] = {
        {"-rw-r--r--   1 owner    group        1234 Jan 01 12:00 report.txt", true, "report.txt", 1234, false},
        {"-rw-r--r-- 1 owner group 5000000000 Jan  1  2020 big name.iso", true, "big name.iso", 5000000000LL, false},
        {"drwxr-xr-x   2 owner    group        4096 Mar 10 09:05 folder", true, "folder", 0, true},
        {"lrwxrwxrwx   1 owner    group          11 Mar 10 09:05 link -> target", true, "link", 11, false},
        {"-rw-r--r-- 1 owner 12 Jan 1 2020 nogroup", true, "nogroup", 12, false},
        {"01-15-24  03:04PM       <DIR>          Win Folder", true, "Win Folder", 0, true},
        {"01-15-24  03:04PM                 2048 win.txt", true, "win.txt", 2048, false},
        {"total 12", false, "", 0, false},
        {"drwxr-xr-x   2 owner    group        4096 Mar 10 09:05 ..", false, "", 0, false},
    };
    // Unix and DOS style lines go through the same parser. 5000000000 does not fit in 32 bits, so
    // sizes need qint64. A folder's size becomes 0 even where the line says 4096, and a link keeps
    // only the name before " -> ". Lines such as "total 12" and ".." are no entries.
    for (const Case& c : cases) {
        FtpEntry e;
        ASSERT_EQ(FtpSession::parseListLine(QString::fromUtf8(c.line), e), c.ok) << c.line;
        // For a rejected line only the false result is promised; the contents of the entry are not
        // checked.
        if (!c.ok)
            continue;
        EXPECT_EQ(e.name, c.name) << c.line;
        EXPECT_EQ(e.size, c.size) << c.line;
        EXPECT_EQ(e.isDirectory, c.dir) << c.line;
    }
}

TEST(FtpSessionParse, MlsdLinesAndPaths) {
    FtpEntry e;
    // The first space ends the facts and everything after it is the name, so the semicolon and the
    // space inside "a b;c.txt" stay in the name.
    ASSERT_TRUE(FtpSession::parseMlsdLine("type=file;size=42;modify=20240101000000; a b;c.txt", e));
    EXPECT_EQ(e.name, QStringLiteral("a b;c.txt"));
    EXPECT_EQ(e.size, 42);
    EXPECT_FALSE(e.isDirectory);
    ASSERT_TRUE(FtpSession::parseMlsdLine("Type=dir;Sizd=4096; 目录", e));
    EXPECT_EQ(e.name, QStringLiteral("目录"));
    EXPECT_TRUE(e.isDirectory);
    // The entry is reused and held 42 from the file above, so the parser has to set the size
    // itself for a folder. The 4096 stands under "Sizd", not "size", and is not taken.
    EXPECT_EQ(e.size, 0);
    // The listed folder itself (cdir) and its parent (pdir) are not entries, so code that walks
    // the listing never meets them.
    EXPECT_FALSE(FtpSession::parseMlsdLine("type=cdir; /x", e));
    EXPECT_FALSE(FtpSession::parseMlsdLine("type=pdir; ..", e));

    struct Case {
        QString cwd, path, want;
    } const cases[] = {
        {"/", "a.txt", "/a.txt"}, {"/a/b", "../c", "/a/c"}, {"/a", "/x//y/", "/x/y"},
        {"/", "../../..", "/"}, {"/a", "./b/.", "/a/b"}, {"/", "", ""},
        {"/", "a\r\nDELE b", ""}, {"/", QString("a") + QChar(0) + "b", ""},
    };
    // A relative path is joined to the current folder and an absolute one replaces it: "/a/b" with
    // "../c" gives "/a/c", and "/a" with "/x//y/" gives "/x/y". Going up from the root stays at
    // "/".
    for (const Case& c : cases)
        EXPECT_EQ(FtpSession::resolve(c.cwd, c.path), c.want) << c.path.toStdString();
}
