#pragma once
#include <QString>
#include <exception>
#include <string>

namespace platform {

// The one run-time failure of the programs: a number, the source that raised it
// and a description, as an error handler reports them.
class AppError : public std::exception {
public:
    AppError(long number, QString source, QString description, QString sqlState = {});
    const char* what() const noexcept override { return what_.c_str(); }

    long number() const { return number_; }
    const QString& source() const { return source_; }
    const QString& description() const { return description_; }
    // SQLSTATE of a database failure, empty otherwise.
    const QString& sqlState() const { return sqlState_; }

    // The same failure told in other words: what else it carries stays.
    AppError withDescription(QString description) const;

    // A statement that found its connection lost: how long the program had
    // sent nothing on that connection before it (milliseconds on the
    // monotonic clock, which runs on while the process is stopped; -1: not
    // known), and the bound of such silence the program had set on the
    // session (seconds; 0: the server's own).
    qint64 silenceBeforeMs() const { return silenceBeforeMs_; }
    int sessionIdleBound() const { return sessionIdleBound_; }
    void setSilenceBefore(qint64 ms, int sessionIdleBound) {
        silenceBeforeMs_ = ms;
        sessionIdleBound_ = sessionIdleBound;
    }

private:
    long number_;
    QString source_;
    QString description_;
    QString sqlState_;
    std::string what_;
    qint64 silenceBeforeMs_ = -1;
    int sessionIdleBound_ = 0;
};

// Error numbers the programs raise themselves.
enum ErrorNumber : long {
    errOverflow = 6,
    errSubscript = 9,
    errFileNotFound = 53,
    // Permission denied: what writing over a file that another program holds
    // open gives. The error window tells it apart from a database failure.
    errFileInUse = 70,
    errFileAccess = 75,
    errInvalidArgument = 5,
    errDatabase = -2147467259,  // a failure reported by the database layer
};

}  // namespace platform
