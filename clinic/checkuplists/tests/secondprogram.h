#pragma once
// A second pelmora on the test's database, in a process of its own: it
// saves check-ups through its entry window as told, stops itself or dies at
// a statement of its save, and prints what it was told (saver/saver.cpp).
// Other second programs that talk by lines are run by it as well.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace savecrashtest {

class SecondProgram {
public:
    ~SecondProgram() {
        if (p_.state() != QProcess::NotRunning) {
            ::kill(pid_t(p_.processId()), SIGKILL);
            p_.waitForFinished(5000);
        }
    }

#ifdef VANTO_CHECKUP_SAVER
    // Starts it with the test's own install folder, settings and server
    // (the environment), and waits until it is ready to save.
    void start(const QStringList& args) { start(QStringLiteral(VANTO_CHECKUP_SAVER), args); }
#endif
    // The same for another second program that prints "ready" once started.
    void start(const QString& program, const QStringList& args) {
        p_.setProgram(program);
        p_.setArguments(args);
        p_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p_.start();
        ASSERT_TRUE(p_.waitForStarted(10000)) << p_.errorString().toStdString();
        ASSERT_FALSE(waitFor(QStringLiteral("ready")).isNull()) << lines_.join("\n").toStdString();
    }
    void send(const QString& line) {
        p_.write((line + QLatin1Char('\n')).toUtf8());
        p_.waitForBytesWritten(5000);
    }
    // The first line (of those not taken yet) that starts with prefix;
    // null when the program ended or 60 s passed without one.
    QString waitFor(const QString& prefix) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            for (int i = taken_; i < lines_.size(); ++i)
                if (lines_[i].startsWith(prefix)) {
                    taken_ = i + 1;
                    return lines_[i];
                }
            if (t.elapsed() > 60000 || !read())
                return {};
        }
    }
    // Waits until the process has stopped itself (state T in /proc).
    void waitUntilStopped() {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(p_.processId()));
            if (stat.open(QIODevice::ReadOnly)) {
                const QByteArray s = stat.readAll();
                const qsizetype close = s.lastIndexOf(')');
                if (close > 0 && s.mid(close + 2, 1) == "T")
                    return;
            }
            QThread::msleep(5);
        }
        FAIL() << "the second program did not stop";
    }
    void signal(int sig) { ::kill(pid_t(p_.processId()), sig); }
    qint64 processId() const { return p_.processId(); }
    // Kills it (as a machine that goes down ends it) and waits for its end.
    void kill() {
        signal(SIGKILL);
        p_.waitForFinished(10000);
    }
    // Waits for its end; what it printed is in lines().
    bool waitForEnd() {
        while (read()) {
        }
        return p_.state() == QProcess::NotRunning;
    }
    const QStringList& lines() const { return lines_; }

private:
    // Reads what has come; false once the program has ended and all is read.
    bool read() {
        if (p_.state() == QProcess::NotRunning && p_.bytesAvailable() == 0)
            return false;
        if (p_.bytesAvailable() == 0)
            p_.waitForReadyRead(200);
        while (p_.canReadLine())
            lines_ << QString::fromUtf8(p_.readLine()).trimmed();
        if (p_.state() == QProcess::NotRunning && p_.bytesAvailable() > 0)
            lines_ << QString::fromUtf8(p_.readAll()).trimmed();
        return true;
    }

    QProcess p_;
    QStringList lines_;
    int taken_ = 0;
};

}  // namespace savecrashtest
