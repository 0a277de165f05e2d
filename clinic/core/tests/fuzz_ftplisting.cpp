// Fuzz target of the FTP directory-listing parser: any server reply, read as
// MLSD and as LIST; and the bound on a listing's length with a real server.
#include "platform/ftp/ftpsession.h"
#include "testsupport/fuzzing.h"

namespace {

using platform::FtpEntry;
using platform::FtpSession;

void listing(const QByteArray& reply) {
    for (const bool mlsd : {true, false}) {
        const QList<FtpEntry> entries = FtpSession::parseListing(reply, mlsd);
        FUZZ_REQUIRE(entries.size() <= reply.count('\n') + 1);
        for (const FtpEntry& e : entries) {
            // One entry of the listed folder, never a path or "..".
            FUZZ_REQUIRE(!e.name.isEmpty() && e.name != u"." && e.name != u"..");
            FUZZ_REQUIRE(!e.name.contains(u'/') && !e.name.contains(u'\r') && !e.name.contains(u'\n') &&
                         !e.name.contains(QChar(0)));
            FUZZ_REQUIRE(e.size >= 0);
            FUZZ_REQUIRE(!e.isDirectory || e.size == 0);
        }
    }
}

VANTO_FUZZ_TARGET(ftplisting, {.name = "ftplisting",
                               .run = listing,
                               .dictionary = {"type=file;", "type=dir;", "type=cdir;", "size=", "size=-1;",
                                              "modify=20240101000000;", " -> ", "<DIR>", "drwxr-xr-x", "-rw-r--r--",
                                              "lrwxrwxrwx", " Jan  1  2020 ", " Mar 10 09:05 ", "\r\n"},
                               .maxSize = 16384});

}  // namespace

#ifndef VANTO_LIBFUZZER
#include "clinic/core/tests/ftpserver.h"
#include "testsupport/testdatabase.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(Fuzz, FtpListing) {
    EXPECT_GE(fuzz::runLoop(*fuzz::findTarget("ftplisting"),
                            testsupport::sourceRoot() + "/clinic/core/tests/corpus/ftplisting",
                            {.seed = 26, .iterations = 20000}),
              20000);
}

TEST(FtpSessionParse, RepliesThatNameNoEntryOfTheFolderAreLeftOut) {
    const QByteArray reply = "type=file;size=-5; minus.txt\r\n"
                             "type=file;size=12; ../../etc/passwd\r\n"
                             "type=file;size=1; a/b\r\n"
                             "type=file;size=1; bell\a\r\n"
                             "type=file;size=3; ok.txt\n";
    QStringList names;
    for (const FtpEntry& e : FtpSession::parseListing(reply, true))
        names << e.name + "=" + QString::number(e.size);
    EXPECT_EQ(names, (QStringList{"minus.txt=0", "ok.txt=3"}));

    FtpEntry e;
    EXPECT_FALSE(FtpSession::parseListLine("-rw-r--r-- 1 o g 12 Jan 01 12:00 x/../y", e));
    EXPECT_FALSE(FtpSession::parseListLine("01-15-24  03:04PM                 2048 a\\..\x01", e));
}

// A server that never ends its listing must not take the machine's memory:
// a listing longer than the bound fails, one just under it is read.
TEST(FtpSessionLimits, AListingLongerThanTheBoundFails) {
    FtpTestServer server;
    const QString started = server.start();
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    for (int i = 0; i < 40; ++i) {
        QFile f(server.rootFile(QString("file-%1.txt").arg(i, 3, 10, QChar('0'))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    FtpSession ftp;
    ASSERT_TRUE(ftp.connect("127.0.0.1", server.port(), QString::fromLatin1(FtpTestServer::user),
                            QString::fromLatin1(FtpTestServer::password)))
        << ftp.lastError().toStdString();
    QList<FtpEntry> entries;
    ASSERT_TRUE(ftp.list("/", entries)) << ftp.lastError().toStdString();
    ASSERT_EQ(entries.size(), 40);

    // The reply's length, measured with a bound far above it.
    qint64 length = 0;
    for (qint64 bound = 1; length == 0; bound *= 2) {
        ftp.setMaxListingBytes(bound);
        if (ftp.list("/", entries))
            length = bound;
    }
    qint64 low = length / 2, high = length;  // fails at low, reads at high
    while (high - low > 1) {
        const qint64 mid = (low + high) / 2;
        ftp.setMaxListingBytes(mid);
        (ftp.list("/", entries) ? high : low) = mid;
    }
    ftp.setMaxListingBytes(high);
    EXPECT_TRUE(ftp.list("/", entries));
    EXPECT_EQ(entries.size(), 40);
    ftp.setMaxListingBytes(high - 1);
    EXPECT_FALSE(ftp.list("/", entries));
    EXPECT_EQ(ftp.lastError(), QString("目录列表超过%1字节").arg(high - 1));
    EXPECT_TRUE(ftp.checkAlive());  // the session goes on
}

}  // namespace
#endif
