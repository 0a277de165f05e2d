/*
 * Turns the changes still under way into conditions for a query, a notice naming their card
 * numbers, and a test of one check-up. A whole-child change covers every date of its card numbers,
 * an open check-up only its own time.
 */
#include "common/childrecords/openchanges.h"

#include "common/childrecords/locks.h"

namespace common {

using platform::Params;

// The text starts with AND, so it must follow an existing condition, and params must by then hold
// just the values whose marks stand before it.
QString leaveOutOpenChanges(const OpenChanges& open, const QString& cardExpr, const QString& timeExpr,
                            Params& params) {
    QString sql;
    for (const OpenCheckup& c : open.checkups) {
        // With = a row of that card whose time is null would make the NOT null and be lost.
        sql += QStringLiteral(" AND NOT (%1 <=> ? AND %2 <=> ?)").arg(cardExpr, timeExpr);
        params << c.cardNo << c.checkTime;
    }
    for (const QString& card : open.wholeChildren) {
        sql += QStringLiteral(" AND NOT (%1 <=> ?)").arg(cardExpr);
        params << card;
    }
    return sql;
}

QString openChangesNote(const OpenChanges& open) {
    QStringList cards;
    for (const OpenCheckup& c : open.checkups)
        cards << c.cardNo;
    cards << open.wholeChildren;
    cards.removeDuplicates();
    if (cards.isEmpty())
        return {};
    return QStringLiteral("编(卡)号为%1的儿童的记录正在别处修改，还没有完成，这次没有列出正在修改的体检记录。请稍后再查询。")
        .arg(cards.join(QStringLiteral("、")));
}

bool isOpenCheckup(const OpenChanges& open, const QString& cardNo, const QDate& checkDate) {
    // The times are the server's texts of the saves' dates at 00:00:00.
    const QString time = checkDate.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    QStringList cards = open.wholeChildren;
    for (const OpenCheckup& c : open.checkups)
        if (c.checkTime.toString() == time)
            cards << c.cardNo;
    if (cards.isEmpty())
        return false;
    // Equal as the check-up table's card numbers compare: the same lock.
    const QStringList mine = childguard::lockNames({cardNo});
    const QStringList theirs = childguard::lockNames(cards);
    // Where all children share one lock name, another child's open change matches too.
    return theirs.contains(mine.value(0));
}

}  // namespace common
