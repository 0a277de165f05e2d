#include "common/childrecords/readrecords.h"

#include "common/childrecords/permit.h"
#include "common/childrecords/whereabouts.h"
#include "common/dbstate.h"
#include "common/schema.h"
#include "platform/db/recordset.h"

#include <QStringList>

namespace common {

namespace {

// A version as stored now, named in the error window when its read fails;
// under a change's lock one of its statements.
QString versionOf(const QString& sql, const platform::Params& params) {
    platform::Recordset rs;
    openChangeQuery(rs, sql, params);
    return rs.eof() || rs.field(0).isNull() ? QString() : rs.field(0).toString();
}

}  // namespace

QString checkupVersion(const QString& cardNo, const QDate& checkDate) {
    return versionOf(QStringLiteral("select concat(count(*),':',coalesce(max(id),0),':',coalesce(sum(id),0)) "
                                    "as sVersion from checkbodysjtab where sNo=? and dCheckTime=?"),
                     {cardNo, checkDate});
}

// The vaccinations by what they say: a save writes the child's row anew
// even when no dose changed, and a row of no dose says what no row says, so
// neither is a change that a save from another window would undo.
QString vaccinationVersion(const QString& cardNo) {
    return versionOf(QStringLiteral("select md5(coalesce(group_concat(sValue order by id separator '|'),'')) "
                                    "as sVersion from jk_yfjz_tab where sNo=?"),
                     {cardNo});
}

QString registerVersionSql(const QString& rows, const QString& cardExpr) {
    QStringList values;
    if (const SchemaTable* t = schemaTable(QStringLiteral("childsjtab")))
        for (const SchemaColumn& c : t->columns)
            values << QStringLiteral("coalesce(concat('=',%1.%2),'-')").arg(rows, c.name);
    return QStringLiteral("(select group_concat(concat(%1.id,':',md5(concat_ws(char(31),%2))) order by %1.id) "
                          "from childsjtab %1 where %1.sNo=%3)")
        .arg(rows, values.join(QLatin1Char(',')), cardExpr);
}

QString registerVersion(const QString& cardNo) {
    return versionOf(QStringLiteral("select %1 as sVersion").arg(registerVersionSql(QStringLiteral("v"), QStringLiteral("?"))),
                     {cardNo});
}

ReadRecords ReadRecords::nothing() {
    ReadRecords r;
    r.said_ = true;
    return r;
}

ReadRecords ReadRecords::ofChild(const QString& cardNo) {
    ReadRecords r;
    r.said_ = true;
    r.cardNo_ = cardNo;
    r.registerIds_ = registerRowIds(cardNo);
    return r;
}

ReadRecords ReadRecords::registerRead(const QString& cardNo, const QString& version) {
    ReadRecords r;
    r.said_ = true;
    r.cardNo_ = cardNo;
    r.register_ = version;
    // The version names each row by its id first.
    for (const QString& row : version.split(QLatin1Char(','), Qt::SkipEmptyParts))
        r.registerIds_ << row.section(QLatin1Char(':'), 0, 0).toLongLong();
    return r;
}

ReadRecords ReadRecords::newChild(const QString& cardNo) {
    ReadRecords r;
    r.said_ = true;
    r.checksChild_ = false;
    r.cardNo_ = cardNo;
    return r;
}

ReadRecords ReadRecords::everyChild() {
    ReadRecords r;
    r.said_ = true;
    r.checksChild_ = false;
    return r;
}

ReadRecords ReadRecords::listed(const QString& cardNo, const QList<qint64>& registerIds, const QVariant& checkTime,
                                qint64 checkupsUpToId) {
    ReadRecords r;
    r.said_ = true;
    r.cardNo_ = cardNo;
    r.registerIds_ = registerIds;
    r.listedTime_ = checkTime;
    r.listedUpToId_ = checkupsUpToId;
    return r;
}

qint64 ReadRecords::lastCheckupRowId() {
    return versionOf(QStringLiteral("select coalesce(max(id),0) from checkbodysjtab"), {}).toLongLong();
}

void ReadRecords::readCheckup(const QDate& checkDate) { checkups_[checkDate] = checkupVersion(cardNo_, checkDate); }

void ReadRecords::readVaccinations() { vaccinations_ = vaccinationVersion(cardNo_); }

void ReadRecords::readRegisterRows() { registerIds_ = registerRowIds(cardNo_); }

void ReadRecords::readRegister() { register_ = registerVersion(cardNo_); }

std::optional<QString> ReadRecords::checkup(const QDate& checkDate) const {
    const auto found = checkups_.constFind(checkDate);
    if (found == checkups_.constEnd())
        return std::nullopt;
    return *found;
}

}  // namespace common
