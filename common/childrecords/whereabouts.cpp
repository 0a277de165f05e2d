/*
 * Tells whether a child is still registered under the card number a window read. registerRowIds()
 * takes the row ids at reading time, and childWhereabouts() later looks those ids up again. A row
 * keeps its id when its card number changes, which separates a moved child from a deleted one.
 * reason() words the outcome for the user.
 */
#include "common/childrecords/whereabouts.h"

#include "common/childrecords/permit.h"
#include "common/dbstate.h"
#include "platform/db/recordset.h"

#include <QStringList>

namespace common {

using platform::Params;

QList<qint64> registerRowIds(const QString& cardNo) {
    // A read of the window, not a statement of a change: no change's hook sees it.
    DbState& st = dbState();
    st.lastSql = QStringLiteral("select id from childsjtab where sNo=? order by id");
    platform::Recordset rs;
    rs.open(st.lastSql, st.dbConnection, {cardNo});
    QList<qint64> ids;
    for (; !rs.eof(); rs.moveNext())
        ids << rs.field(0).toString().toLongLong();
    return ids;
}

ChildWhereabouts childWhereabouts(const QString& cardNo, const QList<qint64>& registerIds) {
    ChildWhereabouts where;
    where.cardNo = cardNo;
    platform::Recordset rs;
    // The card number is compared by the server, as every statement of the
    // change compares it.
    openChangeQuery(rs, QStringLiteral("select count(*) from childsjtab where sNo=?"), {cardNo});
    const bool numbered = !rs.eof() && rs.field(0).toString().toLongLong() > 0;
    rs.close();
    // Without ids the number alone decides, so the result is NeverRegistered or There, not Moved
    // or Deleted.
    if (registerIds.isEmpty()) {
        if (!numbered)
            where.state = ChildWhereabouts::State::NeverRegistered;
        return where;
    }
    QStringList marks;
    // The card number comes first because its placeholder stands before the id list: ids 7 and 9
    // give "id in (?,?)" with the number, 7, 9.
    Params params{cardNo};
    for (qint64 id : registerIds) {
        marks << QStringLiteral("?");
        params << id;
    }
    openChangeQuery(rs,
                    QStringLiteral("select sNo, sNo=? as iSame from childsjtab where id in (%1) order by id")
                        .arg(marks.join(QLatin1Char(','))),
                    params);
    QString elsewhere;
    // One row still under the number settles it as There, so a differing number is only remembered
    // until all rows are read. If row 7 moved but row 9 did not, the child is There.
    for (; !rs.eof(); rs.moveNext()) {
        if (rs.field(1).toString() == QLatin1String("1"))
            return where;
        if (elsewhere.isEmpty())
            elsewhere = rs.field(0).toString();
    }
    // None of the rows read carries the number at this point, so numbered can only come from a row
    // with another id, which is what numberTaken reports.
    if (!elsewhere.isEmpty()) {
        where.state = ChildWhereabouts::State::Moved;
        where.movedTo = elsewhere;
    } else {
        where.state = ChildWhereabouts::State::Deleted;
        where.numberTaken = numbered;
    }
    return where;
}

QString ChildWhereabouts::reason() const {
    switch (state) {
    case State::There:
        break;
    case State::Moved:
        return QStringLiteral("该儿童已在别处换卡或补卡，编(卡)号已由“%1”改为“%2”。").arg(cardNo, movedTo);
    case State::Deleted:
        return numberTaken ? QStringLiteral("该儿童的档案已在别处删除，编(卡)号“%1”现在是另一个儿童的。").arg(cardNo)
                           : QStringLiteral("该儿童的档案已在别处删除。");
    case State::NeverRegistered:
        return QStringLiteral("编(卡)号“%1”下没有儿童档案。").arg(cardNo);
    }
    return {};
}

}  // namespace common
