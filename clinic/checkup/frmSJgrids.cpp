/*
 * Fills the growth, nutrition-side and third item grids of the check-up window and rates their
 * values as they are loaded or changed. A load goes from the catalogue's item list through the
 * stored row of each item to gridChange_sj, whose texts setGridSJ writes into the grid. A later
 * change takes the same path through evaluateRow, which reads its input back from the cells.
 * Rating a height or weight also updates measures_, and the nutrition verdict is drawn from those,
 * so it has to follow the rating. The child block must be filled before initTJ, which reads the
 * card number, birthday and check date from it.
 */
#include "clinic/catalogue/catalogue.h"
#include "clinic/checkup/frmSJ.h"
#include "clinic/core/state.h"
#include "clinic/growth/growth.h"
#include "common/acuity.h"
#include "common/errors.h"
#include "common/storednumbers.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/grid/grid.h"

#include <QComboBox>
#include <algorithm>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

namespace clinic {

namespace {

const QString kForm = QStringLiteral("frmSJ");
// Serves both as a choice of column 4 and as the text itemGridEnterCell writes into a locked cell.
// cureStateOfText knows no state for it and answers -1, the same as for "未知".
const QString kNoCureNeeded = QStringLiteral("无需矫治");

// The id in a row's hidden column; 0 for a row without one.
int rowItemId(const platform::Grid* g, int r) {
    // A text that toInt refuses counts as id 0. The grid handlers leave at an id below 1, so such
    // a row is passed over instead of raising an error in the middle of an edit.
    try {
        return common::toInt(g->cellText(r, 6));
    } catch (const platform::AppError&) {
        return 0;
    }
}

struct ListedItem {
    int id = 0;
    QString name;
};

// bigCondition becomes part of the SQL text and is not bound as a parameter, so it has to be a
// condition written in the code, as the three in initTJ are. The order by iOrder and then id
// decides the grid row an item gets, also where two items share an iOrder.
QList<ListedItem> listedItems(const QString& bigCondition) {
    auto& st = state();
    // Ratings and the nutrition flag are computed by the save, never typed.
    st.lastSql = QStringLiteral(
                     "SELECT id, sName FROM checkBodySmallItemTab WHERE %1 AND id NOT IN (3, 4, 5, 37, 38) "
                     "AND (iHidden IS NULL OR iHidden <> 1) ORDER BY iOrder, id")
                     .arg(bigCondition);
    platform::Recordset rs;
    rs.open(st.lastSql, st.dbConnection);
    QList<ListedItem> out;
    for (; !rs.eof(); rs.moveNext())
        out << ListedItem{common::toInt(rs.field("id")), rs.field("sName").toString()};
    rs.close();
    return out;
}

// What a check-up holds for one item. The defaults stand for "no row": found tells that apart from
// a row whose texts are empty, and iCure is -1 while no correction state is known.
struct StoredRow {
    bool found = false;
    QString value;
    int iCure = -1;
    QString advice;
    QString notation;  // iSLModel: the notation an acuity was taken in
};

// Only the first record is read, so among several rows for the same day, card and item the one
// with the lowest id counts. DATE() drops the time of day from dCheckTime, so a check-up is found
// by its day alone.
StoredRow storedRow(const QDate& checkDate, const QString& cardNo, int itemId) {
    auto& st = state();
    st.lastSql = QStringLiteral(
        "SELECT sValue, iCure, sJianKangJianYi, iSLModel FROM checkbodysjtab "
        "WHERE DATE(dCheckTime) = ? AND sNo = ? AND iSmallItemID = ? ORDER BY id");
    platform::Recordset rs;
    rs.open(st.lastSql, st.dbConnection, {checkDate, cardNo, itemId});
    StoredRow out;
    if (!rs.eof()) {
        out.found = true;
        out.value = rs.field("sValue").toString();
        const platform::Value cure = rs.field("iCure");
        // NULL must not become 0, because 0 means "未矫治"; -1 is shown as "未知".
        out.iCure = cure.isNull() ? -1 : common::toInt(cure);
        out.advice = rs.field("sJianKangJianYi").toString();
        out.notation = rs.field("iSLModel").toString();
    }
    rs.close();
    return out;
}

bool isAcuityItem(int id) { return id == 11 || id == 12; }

// Only ever widens: the present width is the starting maximum, so short or missing texts leave the
// column as it is.
void widenColumn(platform::Grid* g, int c, const QStringList& texts) {
    int width = g->columnWidth(c);
    for (const QString& text : texts)
        width = std::max(width, g->widthForText(text));
    g->setColumnWidth(c, width);
}

// A stored choice is its grade's start number; the grid shows the grade's name.
QString shownValue(const healthSmallItem* item, const QString& stored) {
    if (stored.isEmpty() || !item || item->iGradeType != 2 || !item->hasGrades)
        return stored;
    // The match is by number against fEveryGradeStartNum, and the first equal grade wins. With
    // grades starting at 0, 1 and 2, a stored 1 shows the name of the second; a stored 7 equals
    // none and is shown as it is stored.
    const double v = storedNumber(stored);
    for (const healthItemGrade& g : item->grades)
        if (g.fEveryGradeStartNum == v)
            return g.sEveryGradeName;
    return stored;
}

// Decides whether the nurse may choose a correction state for the row. An item missing from the
// catalogue is treated as type 0, so items 11 and 12 are still judged by their evaluation text.
bool needsCure(const healthSmallItem* item, int id, const QString& value, const QString& evaluation) {
    const int t = item ? item->iGradeType : 0;
    switch (t) {
    case 1: {
        const healthItemGrade* g = common::gradeOfNumber(item->grades, typedNumber(value));
        return g && g->iNeedCure == 1;
    }
    case 2:
        // Choice items are compared by the name shown in the cell, not by the start number stored.
        // When several grades share a name, one that needs a cure is enough.
        for (const healthItemGrade& g : item->grades)
            if (g.sEveryGradeName.compare(value, Qt::CaseInsensitive) == 0 && g.iNeedCure == 1)
                return true;
        return false;
    case 3: return true;
    // "近视", with the mark of its notation when that is not the one in force.
    case 0: return isAcuityItem(id) && evaluation.startsWith(common::myopiaText(1));
    default: return false;
    }
}

}  // namespace

QString frmSJ::gridChange_sj(int iSmallId, const QString& value, const QDate& dBirthday, const QDate& dCheckTime,
                             int iSex, int iCure, QString& sCure, std::optional<int> acuityModel) {
    const ValueToEvaluate v{iSmallId, value, dBirthday, dCheckTime, iSex, iCure, txtNo->text(), acuityModel};
    // More than a query: the rule gets measures_ by reference and may change it, as
    // pelmoraGridChange_sj does for items 1 and 2. With no rule set both texts come back empty and
    // measures_ is untouched.
    const ValueEvaluation e = rules.gridChange_sj ? rules.gridChange_sj(measures_, v) : ValueEvaluation{};
    sCure = e.cure;
    return e.text;
}

void frmSJ::showHealthItemSJ(platform::Grid* g) {
    g->commitEditor();
    // Shrinking to the header row drops every cell setting of the old rows.
    g->setRows(1);
    g->setCols(1);
    // One blank row stays below the header when the list has no items; its id cell is empty, so
    // the handlers ignore it.
    g->setRows(2);
    g->setCols(7);
    g->setFixedBackColor(QColor(148, 190, 231));
    const char* headers[7] = {"", "项目", "测量数据", "评价", "矫治情况", "健康建议", "id"};
    const int widths[7] = {5, 70, 55, 40, 55, 80, 0};
    for (int c = 0; c < 7; ++c) {
        g->setCellText(0, c, QString::fromUtf8(headers[c]));
        // Column 6 gets width 0: it carries the item id that rowItemId reads, which ties a row to
        // its item whatever its position.
        g->setColumnWidth(c, widths[c]);
    }
    for (int c : {1, 2, 3})
        g->setColumnKind(c, platform::Grid::CellKind::Text);
    g->setColumnCombo(4, {QStringLiteral("未知"), QStringLiteral("已矫治"), QStringLiteral("未矫治"), kNoCureNeeded},
                      true);
    g->setColumnCombo(5, {}, false);
    g->setColumnLocked(1);
    g->setColumnLocked(3);
    g->setColumnLocked(6);
}

// Writes a row in one of two ways. With an item id it creates the row and sets up its value cell
// and id; with id 0 it updates an existing row. Empty name, value and advice leave their cells
// alone, while result and cure are written even when empty, so an outdated evaluation disappears.
void frmSJ::setGridSJ(platform::Grid* g, int nowrow, int iSmallId, const QString& sSmallName, const QString& sValue,
                      const QString& sResult, const QString& sCure, const QString& sJianKangJianYi) {
    // nowrow counts the header as 1, so nowrow 2 is grid row 1, the first item.
    const int r = nowrow - 1;
    // The grid is made to end at this row, so rows have to be added from top to bottom; adding row
    // 3 after row 8 would cut off those below it.
    if (iSmallId > 0)
        g->setRows(nowrow);
    if (!sSmallName.isEmpty())
        g->setCellText(r, 1, sSmallName);
    if (iSmallId > 0) {
        const healthSmallItem* item = catalogueItemById(iSmallId);
        // The list is left empty here; itemGridComboDropDown fills it when it opens.
        if (item && item->iGradeType == 2)
            g->setCellCombo(r, 2, {}, true);
        // The value cell takes what its item reads: a number where the
        // screen, the save or the report reads one.
        g->setCellEntryRule(r, 2, itemValueRule(iSmallId));
    }
    if (!sValue.isEmpty())
        g->setCellText(r, 2, sValue);
    g->setCellText(r, 3, sResult);
    common::fitAcuityMark(g, 3, sResult);
    g->setCellText(r, 4, sCure);
    if (!sJianKangJianYi.isEmpty())
        g->setCellText(r, 5, sJianKangJianYi);
    if (iSmallId > 0)
        g->setCellText(r, 6, QString::number(iSmallId));
}

// Rebuilds all three grids, then the advice and correction choices. For a stored check-up the
// rating of its rows also fills measures_, which is why the verdict comes after the loop.
void frmSJ::initTJ() {
    pinnedBoyOnlyItems_.clear();
    const std::pair<platform::Grid*, QString> grids[] = {
        {gridSZFY, QStringLiteral("iBigID = 1")},
        {gridWG, QStringLiteral("iBigID = 2")},
        {gridCRB, QStringLiteral("iBigID IN (3, 4)")},
    };
    for (const auto& [g, condition] : grids) {
        showHealthItemSJ(g);
        const QList<ListedItem> items = listedItems(condition);
        int nowrow = 2;
        for (const ListedItem& it : items) {
            // A new check-up gets bare rows: nothing is evaluated here, so measures_ is not
            // touched.
            if (!editing_) {
                setGridSJ(g, nowrow, it.id, it.name, {}, {}, {}, {});
            } else {
                const StoredRow stored = storedRow(dOldCheckDate, sOldNo, it.id);
                // Tested on the text as stored, before shownValue may replace it by a grade's
                // name. The values noted here are reported together after the loop.
                if (isUnusableValue(it.id, stored.value))
                    noteUnusableCheckupValue(it.id, stored.value, sOldNo, dOldCheckDate);
                const QString value = shownValue(catalogueItemById(it.id), stored.value);
                // A stored acuity keeps the notation it was taken in until it
                // is typed again.
                std::optional<int> notation;
                if (isAcuityItem(it.id) && !value.isEmpty())
                    notation = common::storedAcuityNotation(stored.notation, state().slModel);
                // Every row is evaluated, also one without a stored value,
                // so the measures come from the check-up opened.
                QString cure;
                const QString text = gridChange_sj(it.id, value, birthday(), dtCheckDate->date(), iOldSex,
                                                   stored.iCure, cure, notation);
                // setGridSJ has to come first, since it creates the row whose value cell then
                // receives the notation tag.
                setGridSJ(g, nowrow, it.id, it.name, value, text, cure, stored.advice);
                setAcuityNotation(g, nowrow - 1, notation);
            }
            ++nowrow;
        }
        // The ratings and correction states appear as values are typed: the
        // columns are as wide as the widest their rows can show.
        QStringList ratings;
        for (const ListedItem& it : items)
            ratings << evaluationTexts(it.id);
        widenColumn(g, 3, ratings);
        widenColumn(g, 4, g->comboItems(1, 4));
        // The rows are picked by position but remembered by item id, so boyOnlyRows can find them
        // again by their items. A grid with fewer rows gives fewer ids or none.
        if (g == gridSZFY)
            for (int r = 11; r <= 13 && r < g->rows(); ++r)
                if (const int id = rowItemId(g, r); id > 0)
                    pinnedBoyOnlyItems_ << id;
    }

    // The stored values no reading takes, named once the grids show them.
    common::reportUnusableValues(QStringLiteral("initTJ()"), kForm);

    // Item id 9999 is the key under which the overall advice is stored; it is read again below for
    // a stored check-up. The edit text is emptied after the phrases are added, so none of them
    // stands there as if chosen.
    combJKJY->clear();
    combJKJY->addItems(advicePhrases(9999));
    combJKJY->setEditText(QString());

    // Hidden until refreshVerdict finds a verdict that calls for it. The entries carry 1, 0 and -1
    // as data, which differ from their indexes 0, 1 and 2.
    combAllJZ->hide();
    combAllJZ->clear();
    combAllJZ->addItem(QStringLiteral("已矫治"), 1);
    combAllJZ->addItem(QStringLiteral("未矫治"), 0);
    combAllJZ->addItem(QStringLiteral("未知"), -1);
    combAllJZ->setCurrentIndex(2);

    if (measures_.fHeight > 0 || measures_.fWeight > 0) {
        const int kind = refreshVerdict(iOldSex);
        if (kind == 1 || kind == 2 || kind == 4) {
            // The correction state of the verdict is kept in the row of item 5. A stored 0 selects
            // index 1 and a stored 1 selects index 0; with -1 the choice stays at "未知".
            const StoredRow flag = storedRow(dtCheckDate->date(), txtNo->text(), 5);
            if (flag.iCure == 0)
                combAllJZ->setCurrentIndex(1);
            else if (flag.iCure == 1)
                combAllJZ->setCurrentIndex(0);
        }
    }
    if (editing_) {
        const StoredRow advice = storedRow(dtCheckDate->date(), txtNo->text(), 9999);
        if (advice.found)
            combJKJY->setEditText(advice.advice);
    }
}

// getWHInfo_SJ returns the text and reports the verdict's kind through its argument. The
// correction choice is only ever shown here, never hidden, so a caller has to hide it first or it
// would remain from an earlier verdict.
int frmSJ::refreshVerdict(int sex) {
    int kind = 0;
    labYYBL->setText(getWHInfo_SJ(measures_.fWeight, measures_.fHeight, measures_.iWeightRate, measures_.iHeightRate,
                                  txtNo->text(), sex, birthday(), dtCheckDate->date(), kind, false));
    if (kind == 1 || kind == 2 || kind == 4)
        combAllJZ->show();
    return kind;
}

// Offers the phrases already stored for the item. They are queried on every call, so a phrase
// saved since the last one is offered as well.
QStringList frmSJ::advicePhrases(int iSmallId) {
    auto& st = state();
    // Phrases count as different when their letters' case differs.
    st.lastSql = QStringLiteral(
        "SELECT DISTINCT sJianKangJianYi COLLATE utf8mb4_bin AS sPhrase FROM checkbodysjtab "
        "WHERE iSmallItemID = ? AND sJianKangJianYi IS NOT NULL AND sJianKangJianYi <> '' ORDER BY sPhrase");
    platform::Recordset rs;
    rs.open(st.lastSql, st.dbConnection, {iSmallId});
    QStringList out;
    for (; !rs.eof(); rs.moveNext())
        out << rs.field("sPhrase").toString();
    rs.close();
    return out;
}

// Prepares the whole row whichever of its cells is entered: the kind of the value cell, the lock
// on the correction state and the list of advice phrases.
void frmSJ::itemGridEnterCell(platform::Grid* g, int row, int col) {
    if (row < 1 || col < 1 || row >= g->rows())
        return;
    const int id = rowItemId(g, row);
    if (id < 1)
        return;
    const healthSmallItem* item = catalogueItemById(id);
    if (item && item->iGradeType == 2)
        g->setCellCombo(row, 2, {}, true);
    else
        g->setCellKind(row, 2, platform::Grid::CellKind::Text);
    if (needsCure(item, id, g->cellText(row, 2), g->cellText(row, 3))) {
        g->setCellLocked(row, 4, false);
    } else {
        g->setCellLocked(row, 4, true);
        // Replaces whatever state the cell held, so a correction chosen for an earlier value does
        // not stay beside one that needs none.
        g->setCellText(row, 4, kNoCureNeeded);
    }
    // Comes last, so when the query fails the value and correction cells are already set and only
    // the phrases are lacking.
    try {
        g->setCellCombo(row, 5, advicePhrases(id), false);
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("itemGridEnterCell()"), kForm);
    }
}

void frmSJ::itemGridComboDropDown(platform::Grid* g, int row, int col) {
    if (col != 2 || row < 1 || row >= g->rows())
        return;
    const int id = rowItemId(g, row);
    if (id < 1)
        return;
    const healthSmallItem* item = catalogueItemById(id);
    if (!item || item->iGradeType != 2)
        return;
    // Every grade's name in the order of the grades, an empty one too.
    QStringList names;
    for (const healthItemGrade& grade : item->grades)
        names << grade.sEveryGradeName;
    // Set, not appended: each name once however often the list opens.
    g->setComboItems(row, 2, names);
    g->setComboListOnly(row, 2, true);
}

// Reacts to the value column alone. evaluateRow writes columns 3 and 4 of the same grid, and those
// changes end at the first test instead of starting another evaluation.
void frmSJ::itemGridCellChange(platform::Grid* g, int row, int col) {
    if (col != 2 || row < 1 || row >= g->rows())
        return;
    const int id = rowItemId(g, row);
    if (id < 1)
        return;
    // The notation has to be cleared before evaluateRow, which reads it back from the cell's tag;
    // otherwise a newly typed acuity would be rated in the notation of the old one.
    try {
        // Typed here: in the notation in force, whatever the value had.
        if (isAcuityItem(id))
            setAcuityNotation(g, row, std::nullopt);
        const int sex = sexCode();
        evaluateRow(g, row, id, sex);
        // Items 1 and 2 are the height and weight in measures_, which evaluateRow has just brought
        // up to date.
        if (id == 1 || id == 2)
            showVerdictOfMeasures(sex);
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("itemGridCellChange()"), kForm);
    }
}

void frmSJ::evaluateRow(platform::Grid* g, int row, int id, int sex) {
    // The state is taken from the cell so that it survives a new rating: "已矫治" is read as 1, and
    // pelmoraGridChange_sj writes it again for an acuity still below normal. After "无需矫治" the
    // state is -1, which then shows as "未知".
    const int cure = cureStateOfText(g->cellText(row, 4));
    QString sCure;
    const QString text = gridChange_sj(id, g->cellText(row, 2), birthday(), dtCheckDate->date(), sex, cure, sCure,
                                       acuityNotation(g, row));
    // The row is passed plus one because setGridSJ takes one off: grid row 3 goes in as 4. Id 0
    // and the empty texts keep the name, value and advice as they are.
    setGridSJ(g, row + 1, 0, {}, {}, text, sCure, {});
}

// Kept as the tag of the value cell: it stays with the row's value.
void frmSJ::setAcuityNotation(platform::Grid* g, int row, std::optional<int> notation) {
    // An empty tag stands for no notation of its own, and acuityNotation reads it back that way.
    g->setCellTag(row, 2, notation ? QString::number(common::storedNotationOf(*notation)) : QString());
}

std::optional<int> frmSJ::acuityNotation(const platform::Grid* g, int row) const {
    const QString tag = g->cellTag(row, 2);
    if (tag.isEmpty() || !isAcuityItem(rowItemId(g, row)))
        return std::nullopt;
    return common::storedAcuityNotation(tag, slModel_);
}

// Hiding comes first because refreshVerdict only shows the choice, for kinds 1, 2 and 4. With any
// other kind, or with neither measure above 0, it stays hidden.
void frmSJ::showVerdictOfMeasures(int sex) {
    combAllJZ->hide();
    if (measures_.fHeight > 0 || measures_.fWeight > 0)
        refreshVerdict(sex);
}

void frmSJ::rateTypedValuesAgain() {
    const int sex = sexCode();
    // The verdict is refreshed once after all rows, so it never combines a new height rating with
    // a weight rating for the old age.
    bool heightOrWeight = false;
    for (platform::Grid* g : {gridSZFY, gridWG, gridCRB}) {
        for (int r = 1; r < g->rows(); ++r) {
            const int id = rowItemId(g, r);
            // An empty row keeps what it shows: it rates the same at any age.
            if (id < 1 || !isRatedByAge(id) || g->cellText(r, 2).isEmpty())
                continue;
            // The notation tag is left alone here, unlike after typing, so a stored acuity is
            // rated again in the notation it was taken in.
            evaluateRow(g, r, id, sex);
            heightOrWeight = heightOrWeight || id == 1 || id == 2;
        }
    }
    if (heightOrWeight)
        showVerdictOfMeasures(sex);
}

QList<int> frmSJ::boyOnlyRows() const {
    auto rowsOf = [&](const QList<int>& ids) {
        QList<int> out;
        for (int r = 1; r < gridSZFY->rows(); ++r)
            if (const int id = rowItemId(gridSZFY, r); id > 0 && ids.contains(id))
                out << r;
        return out;
    };
    const QList<int> named = rowsOf(rules.boyOnlyGrowthItems);
    // The remembered items also step in when the rules name items but none of them has a row in
    // the growth grid.
    return named.isEmpty() ? rowsOf(pinnedBoyOnlyItems_) : named;
}

// Works on the rows initTJ has filled, so it has to run after it. Any sex other than "男" hides the
// rows; their values are not cleared.
void frmSJ::applySexRows() {
    const bool boy = sexCode() == 1;
    for (int r : boyOnlyRows()) {
        gridSZFY->setRowHidden(r, !boy);
        // Shown again at the height of the other rows: 18 pixels would cut
        // its line at the forms' font.
        if (boy)
            gridSZFY->setRowHeight(r, std::max(18, gridSZFY->rowHeight(0)));
    }
}

}  // namespace clinic
