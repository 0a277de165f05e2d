#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real FTP server (pyftpdlib) on 127.0.0.1 with one user and a temporary
// root folder, started for one test and stopped at its end.
class FtpTestServer {
public:
    static constexpr const char* user = "tester";
    static constexpr const char* password = "s3cret-pw";

    FtpTestServer();
    ~FtpTestServer();

    // Starts the server; empty on success, else why it did not start.
    QString start();
    void stop();
    int port() const { return port_; }
    QString root() const { return rootDir_.path(); }
    QString rootFile(const QString& relative) const { return rootDir_.filePath(relative); }

private:
    QTemporaryDir scriptDir_;
    QTemporaryDir rootDir_;
    QProcess process_;
    int port_ = 0;
};
