#pragma once
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// What a window read of a child's records, handed to the change that stores
// over them: the change checks, under the child's lock, that the child is
// still there under its number and that what it replaces is still what was
// read.
namespace common {

// The version of no check-up stored.
inline const QString kNoCheckupVersion = QStringLiteral("0:0:0");

// The versions of a child's records as stored now, as the server texts them.
// Every save writes its check-up rows anew, with ids above all earlier ones;
// the putting back of a change cut short brings the ids of before back.
// Throw platform::AppError.
QString checkupVersion(const QString& cardNo, const QDate& checkDate);
QString vaccinationVersion(const QString& cardNo);
// The ids and a digest of every column of each register row of the card
// number; empty when there is none. Any change of a row changes it.
QString registerVersion(const QString& cardNo);
// The statement text of that version for the register rows aliased rows
// whose card number is cardExpr, as a column of a window's own read.
QString registerVersionSql(const QString& rows, const QString& cardExpr);

class ChildChange;

class ReadRecords {
public:
    // Says nothing of what was read: a change refuses it, so that no writer
    // stores over records without saying what its window showed.
    ReadRecords() = default;

    // A window that has read nothing of any child: every check-up stored on
    // the date is asked about, and the child needs only to be registered.
    static ReadRecords nothing();
    // The child of the card number as a window reads it now: the ids of its
    // register rows, by which the change tells later where the child went.
    // Throws platform::AppError.
    static ReadRecords ofChild(const QString& cardNo);
    // The child of the card number as a window read its register rows, in
    // the version registerVersionSql gives (empty: none was there).
    static ReadRecords registerRead(const QString& cardNo, const QString& version);
    // A child about to be registered under the card number: none is there
    // to be checked (the registration finds the number free itself).
    static ReadRecords newChild(const QString& cardNo);
    // A change of rows of every child, whoever they belong to (the
    // catalogue's item delete): no child is checked.
    static ReadRecords everyChild();
    // The child as a list read it with its line: the register rows' ids, and
    // the check-up of the line as it stood when the list was read (every row
    // of it had an id up to checkupsUpToId, the greatest of the table then).
    static ReadRecords listed(const QString& cardNo, const QList<qint64>& registerIds, const QVariant& checkTime,
                              qint64 checkupsUpToId);
    // The greatest id of the check-up rows now: what a list reads first.
    // Throws platform::AppError.
    static qint64 lastCheckupRowId();

    // What the window reads besides (or stored itself, read under the
    // change's lock before it lets it go), as stored now. Throw
    // platform::AppError.
    void readCheckup(const QDate& checkDate);
    void readVaccinations();
    void readRegister();
    // The ids of the child's register rows, read again.
    void readRegisterRows();
    // The check-up of that date is known to be none (the window moved it).
    void noCheckup(const QDate& checkDate) { checkups_[checkDate] = kNoCheckupVersion; }

    bool saysWhatWasRead() const { return said_; }
    const QString& cardNo() const { return cardNo_; }
    const QList<qint64>& registerIds() const { return registerIds_; }
    std::optional<QString> checkup(const QDate& checkDate) const;
    const std::optional<QString>& vaccinations() const { return vaccinations_; }
    const std::optional<QString>& registerRows() const { return register_; }

private:
    friend class ChildChange;
    bool said_ = false;
    bool checksChild_ = true;
    QString cardNo_;
    QList<qint64> registerIds_;
    QHash<QDate, QString> checkups_;
    std::optional<QString> vaccinations_;
    std::optional<QString> register_;
    // A listed check-up: its time and the greatest row id when listed.
    QVariant listedTime_;
    qint64 listedUpToId_ = -1;
};

}  // namespace common
