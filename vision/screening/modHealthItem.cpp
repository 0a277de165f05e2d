/*
 * Loads the check items from the database into healthItems as a tree of groups, items and grades,
 * and finds an item in it by id. loadHealthItems walks the groups, readSmallItems the items of
 * each and readGrades the grades of an item. Each level opens its own recordset, because the outer
 * ones are still being walked. The new list replaces the old one only when complete. The lookups
 * read healthItems alone, so they find nothing until a load has succeeded.
 */
#include "vision/screening/modHealthItem.h"

#include "common/storednumbers.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"

#include <exception>

namespace vision {

namespace {

// Each step of a load is guarded on its own: one that fails leaves its zero
// or empty value and the load goes on.
template <typename F>
void step(F&& f) {
    // Only exceptions derived from std::exception are swallowed; anything else ends the load.
    try {
        f();
    } catch (const std::exception&) {
    }
}

int intField(const platform::Recordset& rs, const char* name) {
    return common::toInt(rs.field(QLatin1String(name)));
}

// The first count grade rows of the item into count entries; hasRows tells
// whether the file holds any row for it.
QList<common::healthItemGrade> readGrades(int itemId, int count, bool& hasRows) {
    // The list has count entries from the start, whatever the file holds. With a count of 4 and
    // three rows, the fourth entry keeps its defaults; with five rows, the fifth is ignored.
    QList<common::healthItemGrade> grades(count);
    platform::Recordset rs;
    step([&] {
        rs.open(QStringLiteral("select * from checkBodyGradeTab where iSmallID=?"), state().localConnection,
                {itemId});
    });
    // Tells about rows in the file, not about entries: with a count of 0 and one row it is true
    // while the list is empty. Code using the grades must therefore check the list's size as well.
    hasRows = rs.isOpen() && !rs.eof();
    for (int k = 0; k < count && rs.isOpen() && !rs.eof(); ++k) {
        common::healthItemGrade& g = grades[k];
        step([&] { g.fEveryGradeStartNum = common::toDouble(rs.field(QStringLiteral("fEveryGradeStartNum"))); });
        step([&] { g.fEveryGradeEndNum = common::toDouble(rs.field(QStringLiteral("fEveryGradeEndNum"))); });
        step([&] { g.sEveryGradeName = rs.field(QStringLiteral("sEveryGradeName")).toString(); });
        step([&] { g.iNeedCure = intField(rs, "iNeedCure"); });
        rs.moveNext();
    }
    return grades;
}

healthSmallItem readSmallItem(const platform::Recordset& rs, int bigId) {
    healthSmallItem item;
    // Read before the other fields because the message about a bad grade count names the item by
    // this id, and the grades are looked up with it.
    step([&] { item.id = intField(rs, "id"); });
    step([&] { item.sName = rs.field(QStringLiteral("sName")).toString(); });
    step([&] { item.iGradeType = intField(rs, "iGradeType"); });
    // The count sizes the item's grades: one the program cannot use is
    // named and left out, and the item has no grades.
    step([&] {
        item.iGradeNum = common::usableWholeNumber(rs.field(QStringLiteral("iGradeNum")), 0, common::kMostGrades,
                                                   QStringLiteral("checkBodySmallItemTab"),
                                                   QStringLiteral("id为") + QString::number(item.id),
                                                   QStringLiteral("iGradeNum"))
                             .value_or(0);
    });
    step([&] { item.iLocked = intField(rs, "iLocked"); });
    step([&] { item.iHidden = intField(rs, "iHidden"); });
    item.iBigID = bigId;
    // Only grade types 1 and 2 read grade rows; an item of another type keeps an empty list.
    if (item.iGradeType == 1 || item.iGradeType == 2) {
        item.grades = readGrades(item.id, item.iGradeNum, item.hasGrades);
    }
    return item;
}

QList<healthSmallItem> readSmallItems(int bigId) {
    QList<healthSmallItem> items;
    platform::Recordset rs;
    step([&] {
        rs.open(QStringLiteral("select * from checkBodySmallItemTab where iBigID=?"), state().localConnection,
                {bigId});
    });
    while (rs.isOpen() && !rs.eof()) {
        items.append(readSmallItem(rs, bigId));
        // Not guarded by step: were a failure to advance swallowed, the loop could read the same
        // row forever. An exception here leaves loadHealthItems before it replaces the list.
        rs.moveNext();
    }
    return items;
}

}  // namespace

void loadHealthItems() {
    VisionState& st = state();
    st.lastSql = QStringLiteral("select * from checkBodyBigItemTab order by iTeacher,id");
    platform::Recordset rs;
    step([&] { rs.open(st.lastSql, st.localConnection); });
    // If the query fails or finds no group, the items loaded earlier stay in use.
    if (!rs.isOpen() || rs.eof())
        return;
    CheckedList<healthBigItem> items;
    while (!rs.eof()) {
        // The reference is valid until the next emplace_back, so it must not be kept beyond this
        // pass.
        healthBigItem& big = items.emplace_back();
        step([&] { big.id = intField(rs, "id"); });
        step([&] { big.sName = rs.field(QStringLiteral("sName")).toString(); });
        step([&] { big.iLocked = intField(rs, "iLocked"); });
        step([&] { big.iTeacher = intField(rs, "iTeacher"); });
        // Needs big.id from above; had that read failed, the id would be the default and the items
        // of that id would be looked for.
        big.smallItems = readSmallItems(big.id);
        big.hasSmallItems = !big.smallItems.isEmpty();
        rs.moveNext();
    }
    // Replaces the whole list at once, so pointers obtained earlier from smallItemById are invalid
    // from here on.
    st.healthItems = std::move(items);
    // Comes after the loop so that the unusable grade counts met on the way are reported together.
    common::reportUnusableValues(QStringLiteral("loadHealthItems()"), QStringLiteral("modHealthItem"));
}

// Gives the index of the group and the index of the item within it, not ids: {2, 0} is the first
// item of the third group. The break leaves only the inner loop, so later groups are still
// searched.
std::optional<std::pair<int, int>> findSmallItem(int id) {
    std::optional<std::pair<int, int>> found;
    const CheckedList<healthBigItem>& items = state().healthItems;
    for (int b = 0; b < items.size(); ++b) {
        if (!items[b].hasSmallItems)
            continue;
        const QList<healthSmallItem>& smalls = items[b].smallItems;
        // Ids are unique in the file; were one not, the last group holding
        // it would win.
        for (int s = 0; s < smalls.size(); ++s) {
            if (smalls[s].id == id) {
                found = std::pair{b, s};
                break;
            }
        }
    }
    return found;
}

// Null for an unknown id, which callers must test. The pointer leads into healthItems and must not
// be kept across a call of loadHealthItems.
const healthSmallItem* smallItemById(int id) {
    const auto pos = findSmallItem(id);
    if (!pos)
        return nullptr;
    return &state().healthItems[pos->first].smallItems[pos->second];
}

void registerHealthItems() {
    state().procedures.add(QStringLiteral("loadHealthItems"), [](const QVariantList&) {
        loadHealthItems();
        return QString();
    });
}

}  // namespace vision
