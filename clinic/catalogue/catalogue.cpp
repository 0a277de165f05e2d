/*
 * Reads the check-up catalogue from three tables into the shared AppState as a tree: big items,
 * their small items, and the grades of those. loadHealthItems runs loadCatalogue, which calls
 * loadSmallItems for each big item it reads, which in turn calls loadGrades where the grade type
 * asks for it. The levels use dbRecordset, dbRecordset2 and dbRecordset3, because an outer
 * recordset stays open on its row while the inner ones are read. The find functions search the
 * loaded lists in memory, without a query.
 */
#include "clinic/catalogue/catalogue.h"

#include "clinic/core/frmAllTree.h"
#include "clinic/core/frmWEB.h"
#include "clinic/core/state.h"
#include "common/storednumbers.h"
#include "common/values.h"
#include "platform/base/apperror.h"

namespace clinic {

using platform::AppError;
using platform::Recordset;

namespace {

// A field read that fails leaves the slot as it was.
template <typename F>
void tryRead(F&& f) {
    try {
        f();
    } catch (const AppError&) {
    }
}

// A failed read throws AppError out of here, so the callers wrap it in tryRead and the slot keeps
// its default.
int intField(Recordset& rs, const char* name) {
    return common::toInt(rs.field(QLatin1String(name)).toVariant());
}

// Closes first, since the shared recordset may still be open from an earlier use. On failure it is
// left closed, which atEnd counts as the end, so the loaders can ignore the result and simply read
// no rows.
bool openQuiet(Recordset& rs, const QString& sql, const platform::Params& params = {}) {
    rs.close();
    try {
        rs.open(sql, state().dbConnection, params);
        return true;
    } catch (const AppError&) {
        rs.close();
        return false;
    }
}

bool atEnd(Recordset& rs) {
    try {
        return !rs.isOpen() || rs.eof();
    } catch (const AppError&) {
        // An error counts as the end, so a loop over a failing recordset stops.
        return true;
    }
}

void next(Recordset& rs) {
    try {
        rs.moveNext();
    } catch (const AppError&) {
        // Closing makes atEnd true; otherwise a loop whose move failed could fill the next slots
        // from the same row.
        rs.close();
    }
}

// Needs item.id and item.iGradeNum to be read already. The list is sized by iGradeNum, not by the
// rows found: with iGradeNum 3, five stored rows give the three with the lowest starts, and two
// stored rows leave the third grade at its defaults.
void loadGrades(healthSmallItem& item) {
    AppState& st = state();
    item.grades = QList<healthItemGrade>(item.iGradeNum);
    st.lastSql = QStringLiteral("select count(*) as iCount from checkBodyGradeTab where iSmallID=?");
    const int count = common::countBySql(st.lastSql, {item.id});
    st.lastSql = QStringLiteral("select * from checkBodyGradeTab where iSmallID=? order by fEveryGradeStartNum");
    Recordset& rs = st.dbRecordset3;
    openQuiet(rs, st.lastSql, {item.id});
    if (count < 1) {
        item.hasGrades = false;
    } else {
        item.hasGrades = true;
        for (int k = 0; k < item.iGradeNum && !atEnd(rs); ++k) {
            healthItemGrade& g = item.grades[k];
            tryRead([&] { g.fEveryGradeStartNum = common::toDouble(rs.field(QStringLiteral("fEveryGradeStartNum")).toVariant()); });
            tryRead([&] { g.fEveryGradeEndNum = common::toDouble(rs.field(QStringLiteral("fEveryGradeEndNum")).toVariant()); });
            tryRead([&] { g.sEveryGradeName = rs.field(QStringLiteral("sEveryGradeName")).toString(); });
            tryRead([&] { g.iNeedCure = intField(rs, "iNeedCure"); });
            next(rs);
        }
    }
    rs.close();
}

void loadSmallItems(healthBigItem& big) {
    AppState& st = state();
    st.lastSql = QStringLiteral("select count(*) as iCount from checkBodySmallItemTab where iBigID=?");
    const int count = common::countBySql(st.lastSql, {big.id});
    st.lastSql = QStringLiteral("select * from checkBodySmallItemTab where iBigID=? order by iOrder,id");
    Recordset& rs = st.dbRecordset2;
    openQuiet(rs, st.lastSql, {big.id});
    if (count < 1) {
        big.hasSmallItems = false;
    } else {
        big.hasSmallItems = true;
        // Sized by the count and filled by index; if the reading ends early, the remaining items
        // keep their default values.
        big.smallItems = QList<healthSmallItem>(count);
        for (int j = 0; j < count && !atEnd(rs); ++j) {
            healthSmallItem& item = big.smallItems[j];
            // The id comes first: the message about an unusable iGradeNum names it, and loadGrades
            // selects by it.
            tryRead([&] { item.id = intField(rs, "id"); });
            tryRead([&] { item.sName = rs.field(QStringLiteral("sName")).toString(); });
            tryRead([&] { item.sDanWei = rs.field(QStringLiteral("sDanWei")).toString(); });
            tryRead([&] { item.iGradeType = intField(rs, "iGradeType"); });
            // The count sizes the item's grades: one the program cannot use
            // is named and left out, and the item has no grades.
            tryRead([&] {
                item.iGradeNum = common::usableWholeNumber(rs.field(QStringLiteral("iGradeNum")), 0, kMostGrades,
                                                           QStringLiteral("checkBodySmallItemTab"),
                                                           QStringLiteral("id为") + QString::number(item.id),
                                                           QStringLiteral("iGradeNum"))
                                     .value_or(0);
            });
            tryRead([&] { item.iLocked = intField(rs, "iLocked"); });
            tryRead([&] { item.iHidden = intField(rs, "iHidden"); });
            tryRead([&] { item.iOrder = intField(rs, "iOrder"); });
            // Has to follow the read of iGradeNum, which sizes the grades. Items of other grade
            // types run no grade query.
            if (item.iGradeType == 1 || item.iGradeType == 2)
                loadGrades(item);
            next(rs);
        }
    }
    rs.close();
}

void loadCatalogue();

}  // namespace

void loadHealthItems() {
    loadCatalogue();
    // Reported once, after all three levels are loaded, so a message cannot interrupt the nested
    // reads.
    common::reportUnusableValues(QStringLiteral("getHealthItem()"), QStringLiteral("modMain"));
}

namespace {

void loadCatalogue() {
    AppState& st = state();
    st.lastSql = QStringLiteral("select count(*) as iCount from checkBodyBigItemTab");
    const int count = common::countBySql(st.lastSql);
    st.lastSql = QStringLiteral("select * from checkBodyBigItemTab order by iTeacher,id");
    Recordset& rs = st.dbRecordset;
    openQuiet(rs, st.lastSql);
    if (count < 1) {
        st.hasHealthItems = false;
        rs.close();
        return;
    }
    st.hasHealthItems = true;
    // A new list, so a field whose read is skipped shows its default and not a value of an earlier
    // load.
    st.healthItems = QList<healthBigItem>(count);
    for (int i = 0; i < count && !atEnd(rs); ++i) {
        healthBigItem& big = st.healthItems[i];
        tryRead([&] { big.id = intField(rs, "id"); });
        tryRead([&] { big.sName = rs.field(QStringLiteral("sName")).toString(); });
        tryRead([&] { big.iLocked = intField(rs, "iLocked"); });
        tryRead([&] { big.iTeacher = intField(rs, "iTeacher"); });
        loadSmallItems(big);
        next(rs);
    }
    rs.close();
}

}  // namespace

// The result is a position in healthItems, not an id, and holds only until the next load rebuilds
// the list.
int findBigItemIndex(int id) {
    const auto& items = state().healthItems;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].id == id)
            return i;
    return -1;
}

std::pair<int, int> findSmallItem(int id) {
    std::pair<int, int> result{0, 0};
    const auto& items = state().healthItems;
    for (int i = 0; i < items.size(); ++i) {
        if (!items[i].hasSmallItems)
            continue;
        const auto& smalls = items[i].smallItems;
        for (int j = 0; j < smalls.size(); ++j)
            if (smalls[j].id == id) {
                result = {i, j};
                // Leaves only the inner loop; the search goes on with the next big item. An id
                // found at {0, 2} and again at {3, 1} therefore gives {3, 1}.
                break;
            }
    }
    return result;
}

void registerCatalogue() {
    auto load = [] {
        loadHealthItems();
        return QString();
    };
    state().procedures.add(QStringLiteral("getHealthItem"), load);
    state().procedures.add(QStringLiteral("loadHealthItems"), load);
}

void reloadCatalogueAndTree() {
    // The items are loaded before the tree is rebuilt, so the rebuild runs with the changed
    // catalogue in the state.
    loadHealthItems();
    AppState& st = state();
    if (st.webForms.value(st.currentWebIndex))
        frmAllTree::init_jk_sz_tree();
}

}  // namespace clinic
