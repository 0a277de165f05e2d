#pragma once
#include <QList>
#include <QString>

// Where the child that a window read is now, checked under the child's lock
// before anything of a change is stored.
namespace common {

// The register rows of a card number as a window reads them with its child:
// their ids, by which a change tells later where the child went. Throws
// platform::AppError.
QList<qint64> registerRowIds(const QString& cardNo);

// What became of the child that a change names, read under the change's
// lock before anything is stored: a change stores nothing for a child who is
// gone, or rows under a card number that no register row carries would
// belong to no child (and to the next one registered under it).
struct ChildWhereabouts {
    enum class State {
        There,            // the card number has its register row (one of those read, when rows were read)
        Moved,            // a register row read before carries another card number now: movedTo
        Deleted,          // no register row read before is left
        NeverRegistered,  // no row was read, and the card number has none
    };
    State state = State::There;
    QString cardNo;
    QString movedTo;
    // Deleted: another child's register row carries the card number now.
    bool numberTaken = false;

    bool gone() const { return state != State::There; }
    // Why, in words a nurse understands, ending in "。"; empty while the
    // child is there.
    QString reason() const;
};

// The check every writer of a child's records runs under its lock. The
// child is the card number's register row; where the window read the
// child's register rows (registerRowIds), one of those rows must still carry
// the card number as the server compares it. Throws platform::AppError.
ChildWhereabouts childWhereabouts(const QString& cardNo, const QList<qint64>& registerIds = {});

}  // namespace common
