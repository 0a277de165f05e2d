/*
 * Edits the immunisation schedule in jk_yfjz_sort, one grid row per stored row. Form_Load fills
 * the grid and keeps each row's id in a hidden column; that id later decides whether cmdOK_Click
 * inserts or updates and whether deleteStoredRow has anything to delete. Saving first checks the
 * whole grid, then writes every row and loads the grid again. Deleted rows need no work on saving,
 * because the base class has them removed from the table at once.
 */
#include "clinic/catalogue/checkupeditors.h"

#include "clinic/core/state.h"
#include "common/dbstate.h"
#include "common/errors.h"
#include "common/fieldlimits.h"
#include "common/typednumber.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/grid/grid.h"
#include "platform/ui/ui.h"


namespace clinic {

namespace {
const QString kModule = QStringLiteral("frmTJJZ");
const QString kTable = QStringLiteral("jk_yfjz_sort");
// The grid's text columns and where they are stored.
const std::pair<int, const char*> kTextColumns[] = {{2, "sMonthName"}, {3, "sName"}, {4, "sJieDuanName"}};
}  // namespace

frmTJJZ::frmTJJZ(QWidget* parent) : RowListEditor(QStringLiteral("设置各月龄接种规则"), kModule, parent) {
    // Called here and not in the base constructor, because only now does the call reach this
    // class's version.
    Form_Load();
}

// Runs at the start and again after each successful save. Setting the rows to 1 first leaves only
// the heading before the stored rows are read.
void frmTJJZ::Form_Load() {
    auto& st = state();
    gridTJNL->setCols(6);
    gridTJNL->setRows(1);
    // The headings are more than decoration: cmdOK_Click reads them back from row 0 to name the
    // column in its messages.
    const char* headers[6] = {"", "足月数", "月龄", "接种名称", "接种阶段", "id"};
    const int widths[6] = {10, 50, 80, 80, 120, 0};
    for (int c = 0; c < 6; ++c) {
        gridTJNL->setCellText(0, c, QString::fromUtf8(headers[c]));
        gridTJNL->setColumnWidth(c, widths[c]);
    }
    gridTJNL->setColumnDecimals(1, 0);
    // The id column has width 0 and is locked, so the user neither sees nor changes the key that
    // the save relies on.
    gridTJNL->setColumnLocked(5);
    // The months a whole number, the texts no longer than their columns.
    common::limitToColumn(gridTJNL, 1, kTable, QStringLiteral("iStartMonth"));
    for (const auto& [c, column] : kTextColumns)
        common::limitToColumn(gridTJNL, c, kTable, QLatin1String(column));
    try {
        st.lastSql = QStringLiteral(
            "SELECT id, iStartMonth, sMonthName, sName, sJieDuanName FROM jk_yfjz_sort ORDER BY iStartMonth");
        st.dbRecordset.open(st.lastSql, st.dbConnection);
        // The heading takes row 0, so ten records need eleven rows and fill rows 1 to 10.
        gridTJNL->setRows(common::recordCount(st.dbRecordset) + 1);
        for (int r = 1; !st.dbRecordset.eof(); ++r, st.dbRecordset.moveNext()) {
            const auto& rs = st.dbRecordset;
            gridTJNL->setCellText(r, 1, rs.field("iStartMonth").toString());
            gridTJNL->setCellText(r, 2, rs.field("sMonthName").toString());
            gridTJNL->setCellText(r, 3, rs.field("sName").toString());
            gridTJNL->setCellText(r, 4, rs.field("sJieDuanName").toString());
            gridTJNL->setCellText(r, 5, rs.field("id").toString());
        }
        st.dbRecordset.close();
    } catch (const platform::AppError& e) {
        st.dbRecordset.close();
        common::reportError(e, QStringLiteral("Form_Load()"), kModule);
    }
}

void frmTJJZ::deleteStoredRow(int r) {
    const int id = common::toInt(gridTJNL->cellText(r, 5));
    // A row added but not yet saved has no id and nothing in the table; the caller then only takes
    // it out of the grid.
    if (id > 0)
        state().dbConnection.execute(QStringLiteral("DELETE FROM jk_yfjz_sort WHERE id = ?"), {id});
}

// The months and the text lengths of all rows are checked before the first write, so a refused
// value in the last row leaves the table unchanged.
void frmTJJZ::cmdOK_Click() {
    auto& st = state();
    if (!platform::ui::commitForSave(this))
        return;
    // A month that is no whole number would be stored as another month.
    for (int i = 1; i < gridTJNL->rows(); ++i)
        if (const common::TypedNumber month = common::readTypedNumber(gridTJNL->cellText(i, 1), common::kWholeNumber);
            !month.taken()) {
            // The column's heading followed by the reason for the refusal; the first month refused
            // ends the save.
            platform::ui::message(gridTJNL->cellText(0, 1) + *month.refusal);
            return;
        }
    // Collects the three texts of each row for one check: four data rows give twelve entries, each
    // with its heading, table and column.
    QList<common::ColumnValue> values;
    for (int i = 1; i < gridTJNL->rows(); ++i)
        for (const auto& [c, column] : kTextColumns)
            values.append({gridTJNL->cellText(0, c), kTable, QLatin1String(column), gridTJNL->cellText(i, c)});
    if (!common::checkLengths(values))
        return;
    try {
        for (int i = 1; i < gridTJNL->rows(); ++i) {
            // The id decides the statement below: 0 or less means the row was added in this window
            // and is inserted, a positive id updates the stored row.
            const int id = common::toInt(gridTJNL->cellText(i, 5));
            // An empty month is the month 0, as it has always been stored.
            const int month = common::toInt(common::readTypedNumber(gridTJNL->cellText(i, 1)).text);
            // The two statements take these values in different orders, each matching its own
            // column list, since the parameters are bound by position.
            const QString monthName = gridTJNL->cellText(i, 2);
            const QString name = gridTJNL->cellText(i, 3);
            const QString stage = gridTJNL->cellText(i, 4);
            if (id <= 0)
                st.dbConnection.execute(QStringLiteral("INSERT INTO jk_yfjz_sort (iStartMonth, sMonthName, sName, "
                                                       "sJieDuanName) VALUES (?, ?, ?, ?)"),
                                        {month, monthName, name, stage});
            else
                st.dbConnection.execute(QStringLiteral("UPDATE jk_yfjz_sort SET sName = ?, sJieDuanName = ?, "
                                                       "iStartMonth = ?, sMonthName = ? WHERE id = ?"),
                                        {name, stage, month, monthName, id});
        }
        platform::ui::message(QStringLiteral("更新成功！"));
    } catch (const platform::AppError& e) {
        st.dbRecordset.close();
        common::reportError(e, QStringLiteral("cmdOK_Click()"), kModule);
        return;  // the user's unsaved rows stay in the grid
    }
    // Reads back the ids of the inserted rows. Without this their id cells would stay empty and
    // the next save would insert them a second time. The rows also return sorted by month.
    Form_Load();
}

}  // namespace clinic
