/*
 * Edits the table jk_month_tj in a grid: which ages in months are due for a checkup, and what they
 * are called. The constructor fills the grid through Form_Load, one record per row below the
 * headings. cmdOK_Click checks the rows first and writes them afterwards, so a refused value stops
 * the save before a record changes. The grid keeps no record id, so saving and deleteStoredRow
 * both find a record by its month. Queries go through the recordset and connection of the shared
 * state, so the recordset is closed before its next use.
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
const QString kModule = QStringLiteral("frmTJNL");
const QString kDue = QStringLiteral("体检");
const QString kNotDue = QStringLiteral("不体检");
}  // namespace

frmTJNL::frmTJNL(QWidget* parent) : RowListEditor(QStringLiteral("体检年龄设置"), kModule, parent) {
    Form_Load();
}

void frmTJNL::Form_Load() {
    auto& st = state();
    gridTJNL->setCols(4);
    // Row 0 holds the headings; data starts at row 1, as the loops here and in cmdOK_Click assume.
    gridTJNL->setRows(1);
    gridTJNL->setCellText(0, 0, QStringLiteral("序号"));
    gridTJNL->setCellText(0, 1, QStringLiteral("月数"));
    gridTJNL->setCellText(0, 2, QStringLiteral("月份名称"));
    gridTJNL->setCellText(0, 3, QStringLiteral("是否体检"));
    gridTJNL->setColumnWidth(0, 40);
    gridTJNL->setColumnWidth(1, 50);
    gridTJNL->setColumnWidth(2, 80);
    gridTJNL->setColumnWidth(3, 80);
    gridTJNL->setColumnDecimals(1, 0);
    gridTJNL->setColumnKind(3, platform::Grid::CellKind::Combo);
    gridTJNL->setColumnCombo(3, {kDue, kNotDue}, true);
    // The month a whole number, the name no longer than its column.
    common::limitToColumn(gridTJNL, 1, QStringLiteral("jk_month_tj"), QStringLiteral("iMonth"));
    common::limitToColumn(gridTJNL, 2, QStringLiteral("jk_month_tj"), QStringLiteral("sName"));
    try {
        st.lastSql = QStringLiteral("SELECT id, iMonth, sName, iTJ FROM jk_month_tj ORDER BY iMonth");
        st.dbRecordset.open(st.lastSql, st.dbConnection);
        // One row more than there are records, for the headings: 5 records give 6 rows, filled as
        // 1 to 5.
        gridTJNL->setRows(common::recordCount(st.dbRecordset) + 1);
        for (int r = 1; !st.dbRecordset.eof(); ++r, st.dbRecordset.moveNext()) {
            const auto& rs = st.dbRecordset;
            gridTJNL->setCellText(r, 0, QString::number(r));
            gridTJNL->setCellText(r, 1, rs.field("iMonth").toString());
            gridTJNL->setCellText(r, 2, rs.field("sName").toString());
            const auto flag = rs.field("iTJ");
            // Null and values other than 1 show as not due; saving such a row writes 0.
            gridTJNL->setCellText(r, 3, !flag.isNull() && common::toInt(flag) == 1 ? kDue : kNotDue);
        }
        st.dbRecordset.close();
    } catch (const platform::AppError& e) {
        // The recordset is shared, so a failed load must not leave it open for the next query.
        st.dbRecordset.close();
        common::reportError(e, QStringLiteral("Form_Load()"), kModule);
    }
}

void frmTJNL::deleteStoredRow(int r) {
    // The month is taken from the cell as it stands now: "6" deletes the records with iMonth 6.
    const common::TypedNumber month = common::readTypedNumber(gridTJNL->cellText(r, 1), common::kWholeNumber);
    // A row without a month never reached the table under that month;
    // reading it as 0 would delete the stored month-0 rows.
    if (month.taken() && !month.isEmpty())
        state().dbConnection.execute(QStringLiteral("DELETE FROM jk_month_tj WHERE iMonth = ?"),
                                     {common::toInt(month.text)});
}

void frmTJNL::cmdOK_Click() {
    auto& st = state();
    if (!platform::ui::commitForSave(this))
        return;
    // A month that is no whole number would be stored as another month.
    for (int i = 1; i < gridTJNL->rows(); ++i)
        if (const common::TypedNumber month = common::readTypedNumber(gridTJNL->cellText(i, 1), common::kWholeNumber);
            !month.taken()) {
            // The months of the whole grid are checked before the first write: a bad month in row
            // 5 also keeps rows 1 to 4 from being stored.
            platform::ui::message(QStringLiteral("月数") + *month.refusal);
            return;
        }
    QList<common::ColumnValue> values;
    // Names of rows without a month are checked too, although the write loop skips those rows.
    for (int i = 1; i < gridTJNL->rows(); ++i)
        values.append({QStringLiteral("月份名称"), QStringLiteral("jk_month_tj"), QStringLiteral("sName"),
                       gridTJNL->cellText(i, 2)});
    if (!common::checkLengths(values))
        return;
    try {
        for (int i = 1; i < gridTJNL->rows(); ++i) {
            const common::TypedNumber monthText =
                common::readTypedNumber(gridTJNL->cellText(i, 1), common::kWholeNumber);
            // A row without a month would overwrite the stored month-0 row.
            if (monthText.isEmpty())
                continue;
            const int month = common::toInt(monthText.text);
            const QString name = gridTJNL->cellText(i, 2);
            // Text other than kDue, an empty cell included, is stored as 0.
            const int flag = gridTJNL->cellText(i, 3).compare(kDue, Qt::CaseInsensitive) == 0 ? 1 : 0;
            st.lastSql = QStringLiteral("SELECT id FROM jk_month_tj WHERE iMonth = ?");
            st.dbRecordset.open(st.lastSql, st.dbConnection, {month});
            // Two rows with the same month end as one record: the second finds what the first
            // stored and overwrites its name and flag.
            if (st.dbRecordset.eof()) {
                st.dbRecordset.close();
                st.dbConnection.execute(QStringLiteral("INSERT INTO jk_month_tj (iMonth, sName, iTJ) VALUES (?, ?, ?)"),
                                        {month, name, flag});
            } else {
                // The id has to be read out before the recordset is closed.
                const int id = common::toInt(st.dbRecordset.field("id"));
                st.dbRecordset.close();
                st.dbConnection.execute(QStringLiteral("UPDATE jk_month_tj SET sName = ?, iTJ = ? WHERE id = ?"),
                                        {name, flag, id});
            }
        }
        platform::ui::message(QStringLiteral("更新成功！"));
    } catch (const platform::AppError& e) {
        st.dbRecordset.close();
        common::reportError(e, QStringLiteral("cmdOK_Click()"), kModule);
    }
}

}  // namespace clinic
