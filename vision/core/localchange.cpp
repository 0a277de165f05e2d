#include "vision/core/localchange.h"

#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/ui/ui.h"
#include "vision/core/state.h"

namespace vision {

LocalWrite::LocalWrite() { state().localConnection.execute(QStringLiteral("BEGIN IMMEDIATE")); }

LocalWrite::~LocalWrite() {
    if (done_)
        return;
    try {
        state().localConnection.execute(QStringLiteral("ROLLBACK"));
    } catch (const platform::AppError&) {
        // SQLite ended the transaction itself (a failed statement of some
        // kinds does): nothing is left to undo.
    }
}

void LocalWrite::commit() {
    // A commit that failed (the file still read by another program when
    // the wait ran out) leaves the transaction open: the destructor undoes it.
    state().localConnection.execute(QStringLiteral("COMMIT"));
    done_ = true;
}

bool localFileLocked(const platform::AppError& e) {
    // SQLITE_BUSY (5), as the driver reports it.
    return e.number() == 5 && e.description().contains(QLatin1String("database is locked"));
}

LocalChangeOutcome changeOverRead(QString& read, const LocalChange& change) {
    QString expected = read;
    for (;;) {
        QString now, gone;
        try {
            LocalWrite t;
            now = change.stored(gone);
            if (gone.isEmpty() && now == expected) {
                change.write();
                QString unused;
                const QString written = change.stored(unused);
                t.commit();
                read = written;
                return LocalChangeOutcome::Stored;
            }
        } catch (const platform::AppError& e) {
            if (!localFileLocked(e))
                throw;
            platform::ui::message(change.lockedText);
            return LocalChangeOutcome::Locked;
        }
        // The transaction is over: what is said now holds nothing up.
        if (!gone.isEmpty()) {
            platform::ui::message(gone);
            return LocalChangeOutcome::Gone;
        }
        if (platform::ui::message(change.changedQuestion, platform::ui::Buttons::YesNo) != platform::ui::Answer::Yes)
            return LocalChangeOutcome::Declined;
        expected = now;
    }
}

QString versionPart(const platform::Value& v) {
    if (v.isNull())
        return QStringLiteral("-");
    const QString t = v.toString();
    return QString::number(t.size()) + u':' + t;
}

}  // namespace vision
