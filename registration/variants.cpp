/*
 * Sets up pelrico as a set of differences laid over pelmora's behaviour. installPelricoVariants
 * first installs pelmora's variants, then overwrites entries in the shared rule, layout and hook
 * objects that the clinic code hands out by reference. Two of the entries are functions that
 * handle pelrico's special cases and pass the rest to their pelmora counterparts. Registering the
 * tree procedure is a separate step that the install does not perform.
 */
#include "registration/variants.h"

#include "clinic/app/program.h"
#include "clinic/catalogue/listeditors.h"
#include "clinic/checkup/report.h"
#include "clinic/core/modMain.h"
#include "clinic/core/state.h"
#include "common/values.h"
#include "registration/frmAllTree.h"
#include "registration/modMain.h"

#include <QStyle>

namespace registration {

QString pelricoReferenceTable(clinic::Measurement m, int whModel) {
    // No table of its own for standard 6; under standard 3 head and chest
    // read the table that weight and height read.
    if (whModel == 6)
        return QStringLiteral("HWDegreeTab");
    // Only the measurement is swapped; whModel is passed on as 3, and standards other than 3 and 6
    // go through with both arguments unchanged.
    return clinic::pelmoraReferenceTable(whModel == 3 ? clinic::Measurement::Weight : m, whModel);
}

namespace {

// The child's latest earlier value of an item: stored before the check date,
// neither empty nor "0"; null when there is none.
QString earlierValue(const QString& sNo, int iSmallId, const QDate& checkDate) {
    clinic::AppState& st = clinic::state();
    // The strict "<" on the date keeps a check-up already stored for this day from being compared
    // with itself.
    st.lastSql = QStringLiteral(
        "select sValue from checkbodysjtab where sNo=? and iSmallItemID=? and dCheckTime<? and sValue is not null "
        "and sValue<>'' and sValue<>'0' order by dCheckTime desc limit 1");
    // The statement text and recordset are shared program state, so a result a caller still held
    // open in dbRecordset2 would be lost here.
    st.dbRecordset2.close();
    st.dbRecordset2.open(st.lastSql, st.dbConnection, {sNo, iSmallId, checkDate});
    QString value;
    if (!st.dbRecordset2.eof())
        value = st.dbRecordset2.field(QStringLiteral("sValue")).toString();
    st.dbRecordset2.close();
    return value;
}

}  // namespace

// Starts from pelmora's evaluation and replaces only dbChange, and only for items 1 and 2. With no
// positive typed value or no usable earlier one, pelmora's dbChange stays.
clinic::ValueEvaluation pelricoGridChange_sj(clinic::EntryMeasures& window, const clinic::ValueToEvaluate& v) {
    clinic::ValueEvaluation out = clinic::pelmoraGridChange_sj(window, v);
    if (v.iSmallId != 1 && v.iSmallId != 2)
        return out;
    const double now = clinic::typedNumber(v.value);
    if (now <= 0)
        return out;
    // The earlier value read as the window reads the item ("92,5cm" gives no
    // change, never one from 925).
    const common::TypedNumber earlier =
        clinic::readItemValue(v.iSmallId, earlierValue(v.sNo, v.iSmallId, v.dCheckTime));
    // A stored "0.0" passes the query's text test against "0", but leaves before at 0, so no
    // change is computed from it.
    const double before = earlier.taken() ? earlier.value() : 0;
    // Rounded on the decimal value: 98.6 - 95.2 is 3.4, not 3.3999999999999915.
    if (before > 0)
        out.dbChange = common::toDouble(common::formatFixed(now - before, 2));
    return out;
}

clinic::ToolbarLayout pelricoToolbar() {
    clinic::ToolbarLayout t;
    t.images = {QStyle::SP_DirHomeIcon,          QStyle::SP_FileDialogListView, QStyle::SP_DirIcon,
                QStyle::SP_DesktopIcon,          QStyle::SP_FileDialogDetailedView,
                QStyle::SP_DialogSaveButton,     QStyle::SP_DialogHelpButton,   QStyle::SP_MessageBoxQuestion,
                QStyle::SP_DialogCloseButton};
    // The last number of each filled entry runs from 1 to 9 in step with the nine images above, so
    // both lists must change together; the empty entries take no number.
    t.buttons = {
        {QStringLiteral("tj_sjet"), QStringLiteral("散居体检"), {}, {}, 1},
        {QStringLiteral("tj_xm"), QStringLiteral("体检项目"), QStringLiteral("设置体检项目"),
         QStringLiteral("设置体检项目"), 2},
        {},
        {QStringLiteral("xx_yey"), QStringLiteral("各幼儿园"), {}, {}, 3},
        {QStringLiteral("xx_zjm"), QStringLiteral("主界面"), {}, {}, 4},
        {},
        {QStringLiteral("xx_dy"), QStringLiteral("打印"), QStringLiteral("直接打印显示的内容"), {}, 5},
        {QStringLiteral("xx_dcdy"), QStringLiteral("导出打印"), clinic::exportPrintToolTip(), {}, 6},
        {QStringLiteral("help"), QStringLiteral("帮助"), {}, {}, 7},
        {QStringLiteral("wenda"), QStringLiteral("问答"), {}, {}, 8},
        {QStringLiteral("xx_tc"), QStringLiteral("退出"), {}, {}, 9},
    };
    return t;
}

void installPelricoVariants() {
    // What pelrico does not change is pelmora's.
    clinic::installPelmoraVariants();
    // These numbers must match the item ids in pelrico's catalogue; the report's first block below
    // starts at the same 147.
    clinic::CheckupRules& rules = clinic::checkupRules();
    rules.referenceTable = pelricoReferenceTable;
    rules.headItem = 147;
    rules.chestItem = 148;
    rules.headRateItem = 153;
    rules.chestRateItem = 154;

    clinic::checkupEntryRules().gridChange_sj = pelricoGridChange_sj;

    clinic::CheckupReportLayout& report = clinic::checkupReportLayout();
    report.firstBlockItem = 147;
    report.sittingHeightItem = 149;
    report.hipItem = 150;
    report.fontanelleItem = 151;
    report.iqItem = 152;
    report.tableHeight = QStringLiteral("97%");
    report.weightForHeightHint.clear();
    report.companyFooter = false;

    clinic::toolbarLayout() = pelricoToolbar();
    clinic::frmSchool::saveCaption() = QStringLiteral("更 新");
    clinic::programGetAppParam = getAppParam;
}

void registerRegistrationModules() {
    clinic::AppState& st = clinic::state();
    st.procedures.add(QStringLiteral("init_jk_sjtj_tree"), frmAllTree::init_jk_sjtj_tree);
}

}  // namespace registration
