/*
 * Builds the pages for the two levels of the checkup catalogue, big items and the small items
 * below them, and carries out adding, changing and deleting on both. Pages are drawn from the
 * catalogue held in the shared state, while changes go straight to the database. After a change
 * the catalogue and the settings tree must therefore be reloaded before the next page is built.
 * Helpers throw AppError for an unknown id; the page functions report it and return an empty
 * string, the others report it and leave the window as it is. registerItemPages makes the
 * functions callable by name.
 */
#include "clinic/catalogue/itempages.h"

#include "clinic/catalogue/catalogue.h"
#include "clinic/core/pages.h"
#include "clinic/core/state.h"
#include "common/childrecords/childchange.h"
#include "common/dbstate.h"
#include "common/errors.h"
#include "common/fieldlimits.h"
#include "common/html.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/ui/ui.h"

namespace clinic {

using common::HtmlField;
using common::HtmlFields;
using common::HtmlOptions;
using common::ListCell;
using common::ListRow;
using common::ListRows;
using platform::AppError;
namespace ui = platform::ui;

namespace {

// The same module name as in gradepages.cpp, so only the function name in a report tells the two
// apart.
const QString kModule = QStringLiteral("modSheZhi");
// Added for display only: the stored name stays without it, and the edit form shows the plain
// name.
const QString kTeacherPrefix = QStringLiteral("老师体检：");
const QString kNotGraded = QStringLiteral("此项未分等级");

QString pageHead(const QString& title) {
    return common::htmlHead(title, false, QString(), 90, QStringLiteral("#ffffff"), false, false);
}

// The element id is the field name plus "ID": the field action gets the id actionID.
HtmlField hidden(const QString& name, const QString& value) {
    return {QStringLiteral("HIDDEN"),
            common::htmlInput(QStringLiteral("hidden"), name, name + QStringLiteral("ID"), value, 0, 0, false,
                              QString())};
}

HtmlField textRow(const QString& label, const QString& name, const QString& value) {
    return {label, common::htmlInput(QStringLiteral("text"), name, name + QStringLiteral("ID"), value, 16, 10, false,
                                     QString())};
}

// The form name is also the value of the hidden field action, so the two cannot drift apart. The
// fields are taken by value, and the appended one does not show up in the caller's list.
QString actionForm(const QString& formName, HtmlFields fields, const QString& caption = {}) {
    fields << hidden(QStringLiteral("action"), formName);
    return common::htmlForm(common::actionFormDef(formName, caption), fields, 20, 1);
}

QString bigItemLabel(const healthBigItem& big) {
    return big.iTeacher == 1 ? kTeacherPrefix + big.sName : big.sName;
}

// Returns a reference into the shared catalogue, valid until the catalogue is reloaded. source
// names the calling function in the error.
const healthBigItem& bigItemById(int id, const char* source) {
    const int index = findBigItemIndex(id);
    if (index < 0)
        throw AppError(-1, QLatin1String(source), QStringLiteral("体检大项 %1 不存在。").arg(id));
    return state().healthItems.at(index);
}

// findSmallItem answers {0, 0} for an id it does not know; only a position
// that really holds the id counts.
std::pair<int, int> smallItemPosition(int id, const char* source) {
    const auto pos = findSmallItem(id);
    const auto& items = state().healthItems;
    // The ranges come before the id comparison, which would otherwise index past the end, for
    // example with {0, 0} in an empty catalogue. Unlike smallItem in gradepages.cpp, this one
    // throws when the id is not found.
    if (pos.first < 0 || pos.first >= items.size() || pos.second < 0 ||
        pos.second >= items[pos.first].smallItems.size() || items[pos.first].smallItems[pos.second].id != id)
        throw AppError(-1, QLatin1String(source), QStringLiteral("体检小项 %1 不存在。").arg(id));
    return pos;
}

bool isGraded(int type) { return common::isGradedType(type); }

// A new type needs a case here as well as an entry in gradeTypeOptions. Without the case, a single
// visible item of that type makes editSmallItemRoot fail as a whole.
QString gradeTypeName(int type) {
    switch (type) {
    case 0: return QStringLiteral("特殊处理型");
    case 1: return QStringLiteral("数值型");
    case 2: return QStringLiteral("选择型");
    case 3: return QStringLiteral("直接记录型");
    default:
        throw AppError(-1, QStringLiteral("gradeTypeName"), QStringLiteral("未知的体检结果类型 %1。").arg(type));
    }
}

// The values are the numbers stored as iGradeType and must agree with the cases of gradeTypeName.
HtmlOptions gradeTypeOptions() {
    return {{"0", QStringLiteral("特殊处理型－－需要程序特殊处理，需要开发者支持")},
            {"1", QStringLiteral("数值型－－此项目的体检结果是各数字")},
            {"2", QStringLiteral("选择型－－此项目的体检结果是几个选项供选择")},
            {"3", QStringLiteral("直接记录型--此项目的体检结果为直接记录文字描述")}};
}

HtmlOptions bigItemOptions() {
    HtmlOptions o;
    for (const healthBigItem& big : state().healthItems)
        o.append({QString::number(big.id), bigItemLabel(big)});
    return o;
}

// Offers 0 to 99, which is the range of iOrder that the form can submit.
HtmlOptions orderOptions() {
    HtmlOptions o;
    for (int i = 0; i < 100; ++i)
        o.append({QString::number(i), QString::number(i)});
    return o;
}

// The value 1 is what bigItemLabel tests to add the teacher prefix.
HtmlOptions teacherOptions() { return {{"0", QStringLiteral("儿童")}, {"1", QStringLiteral("老师")}}; }

// The link's target is not in href, which only calls noAction, but in the value attribute. For
// editSmallGrade and item 12 that is action=editSmallGrade&id=12, with the element id
// editSmallGrade12, so two links of different items on one page do not share an id.
QString pageLink(const QString& action, int id, const QString& caption) {
    const QString sid = QString::number(id);
    return QStringLiteral("<a href='javascript:noAction();' value='action=") + action + QStringLiteral("&id=") + sid +
           QStringLiteral("' id='") + action + sid + QStringLiteral("'>") + caption + QStringLiteral("</a>");
}

// The page function called by the onchange of the type list: it shows the grade count for types 1
// and 2 and hides it for the others. The types are written out in the script, so a change to which
// types are graded must be made here too.
QString showGradeNumScript() {
    return QStringLiteral(
        "<script language='javascript'>\r\n"
        "function showGradeNum(sel, div) {\r\n"
        "  var d = (typeof div == 'string') ? document.getElementById(div) : div;\r\n"
        "  if (sel.value == '1' || sel.value == '2') d.style.display = 'block'; else d.style.display = 'none';\r\n"
        "}\r\n"
        "</script>\r\n");
}

// The small-item form of the add and edit pages.
QString smallItemForm(const QString& formName, const healthSmallItem* item, int bigId, int id) {
    // The form is addressed by its name, so formName must be the name the form really gets.
    // divGradeNum is the id of the element created below; browsers offer such an element as a
    // global variable.
    const QString onChange = QStringLiteral("onchange='showGradeNum(document.") + formName +
                             QStringLiteral(".iGradeType, divGradeNum)'");
    HtmlFields f;
    f << textRow(QStringLiteral("名称"), QStringLiteral("sName"), item ? item->sName : QString());
    f << textRow(QStringLiteral("单位"), QStringLiteral("sDanWei"), item ? item->sDanWei : QString());
    // A new item starts as type 1, numeric, a type for which the grade count is shown.
    f << HtmlField{QStringLiteral("体检结果的类型"),
                   common::htmlSelect(QStringLiteral("iGradeType"), gradeTypeOptions(),
                                      QString::number(item ? item->iGradeType : 1), onChange)};
    // The count sits in its own div so that the script can hide it together with its spacing.
    f << HtmlField{QStringLiteral("分几个等级"),
                   QStringLiteral("<div id='divGradeNum'>&nbsp;&nbsp;") +
                       common::htmlInput(QStringLiteral("text"), QStringLiteral("iGradeNum"),
                                         QStringLiteral("iGradeNumID"),
                                         item ? QString::number(item->iGradeNum) : QString(), 16, 10, false,
                                         QString()) +
                       QStringLiteral("</div>")};
    // Only the edit form carries an id. A null item means adding, and the id passed in is then not
    // used.
    if (item)
        f << hidden(QStringLiteral("id"), QString::number(id));
    // Every big item is offered, so the edit form can also move a small item to another one.
    f << HtmlField{QStringLiteral("所属大类"),
                   common::htmlSelect(QStringLiteral("iBigID"), bigItemOptions(), QString::number(bigId), QString())};
    f << HtmlField{QStringLiteral("顺位"), common::htmlSelect(QStringLiteral("iOrder"), orderOptions(),
                                                             QString::number(item ? item->iOrder : 0), QString())};
    return actionForm(formName, f, QStringLiteral("下一步"));
}

// Tells whether another record of the table already has this name. The search covers the whole
// table, so a small item's name must be unique across all big items, not just within its own.
// Table and columns become part of the SQL text and must be fixed names from this code; the name
// itself is bound as a parameter.
bool nameTaken(const QString& table, const QString& columns, const QString& name, int exceptId) {
    AppState& st = state();
    // The binary collation compares exactly, so "Abc" and "abc" count as two different names.
    st.lastSql = QStringLiteral("select ") + columns + QStringLiteral(" from ") + table +
                 QStringLiteral(" where sName = ? COLLATE utf8mb4_bin");
    platform::Params params{name};
    // When a record is changed, it must not count as its own duplicate; otherwise saving it with
    // an unchanged name would be refused. An id of 0 leaves nothing out.
    if (exceptId > 0) {
        st.lastSql += QStringLiteral(" and id <> ?");
        params << exceptId;
    }
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.dbConnection, params);
    // Finding a record is enough; the selected columns are not read.
    const bool taken = !st.dbRecordset.eof();
    st.dbRecordset.close();
    return taken;
}

// Records the statement in lastSql before executing it, so after an error it still holds the one
// that failed.
void run(const QString& sql, const platform::Params& params) {
    AppState& st = state();
    st.lastSql = sql;
    st.dbConnection.execute(sql, params);
}

// Everything recorded for one small item, then the item itself.
void deleteSmallItemRows(int smallId) {
    // Asks nothing and checks no lock: the callers have to do that first. Both deleteSmallItem and
    // deleteBigItem depend on this list, so a further table that refers to small items needs its
    // delete here.
    run(QStringLiteral("delete from checkBodyMain_SmallItemTab where iSmallItemID = ?"), {smallId});
    common::deleteCheckupRowsOfItem(smallId);
    run(QStringLiteral("delete from checkBodyGradeTab where iSmallID = ?"), {smallId});
    run(QStringLiteral("delete from checkBodySmallItemTab where id = ?"), {smallId});
    run(QStringLiteral("delete from checkbodysmalliteminfotab where iSmallId = ?"), {smallId});
}


// The page is looked up by its registered name; without a registration the result is an empty
// string.
QString callGradePage(int id) {
    if (const auto* f = state().pageProcedures.find(QStringLiteral("editSmallGrade")))
        return (*f)({id});
    return QString();
}

}  // namespace

// ---- Big items ------------------------------------------------------------

QString healthItemRoot() {
    try {
        const AppState& st = state();
        QString s = pageHead(QStringLiteral("所有体检项目大类"));
        s += common::htmlBlockBegin(QStringLiteral("所有体检项目大类"), QStringLiteral("listHealthBigItem"));
        // Without big items the list is left out, but the form below still appears, so the first
        // one can be added.
        if (st.hasHealthItems) {
            ListRows rows;
            // The second cell has no heading and carries the id that identifies the row.
            for (const healthBigItem& big : st.healthItems)
                rows.append(ListRow{ListCell::text(bigItemLabel(big)), ListCell::text(QString::number(big.id))});
            s += common::htmlListTableByAction(st.noGroupHeaders, {QStringLiteral("名称")}, rows,
                                               QStringLiteral("listHealthBigItem"), false, true, true, 96, 0, 0, 0, 0,
                                               QString(), QString());
        }
        s += common::htmlBlockEnd();
        s += QStringLiteral("在使用体检项目之前，你已经仔细看一下帮助中与此相关的内容。");
        s += common::htmlBlockBegin(QStringLiteral("添加一个新体检大项"), QStringLiteral("addBigItem"));
        // This form has no id field, which is what makes its submission an addition instead of a
        // change.
        s += actionForm(QStringLiteral("addBigItem"),
                        {textRow(QStringLiteral("名称"), QStringLiteral("sName"), QString()),
                         {QStringLiteral("使用于"), common::htmlSelect(QStringLiteral("iTeacher"), teacherOptions(),
                                                                        QStringLiteral("0"), QString())}});
        s += common::htmlBlockEnd() + common::htmlTail();
        return s;
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("healthItemRoot()"), kModule);
        return QString();
    }
}

QString editBigItem(int id) {
    try {
        const healthBigItem& big = bigItemById(id, "editBigItem");
        QString s = pageHead(QStringLiteral("编辑体检大项名称"));
        s += common::htmlBlockBegin(QStringLiteral("编辑体检大项名称"), QStringLiteral("updateBigItem"));
        // The hidden id turns the submission into a change of this record.
        s += actionForm(QStringLiteral("updateBigItem"),
                        {textRow(QStringLiteral("名称"), QStringLiteral("sName"), big.sName),
                         {QStringLiteral("使用于"),
                          common::htmlSelect(QStringLiteral("iTeacher"), teacherOptions(),
                                             QString::number(big.iTeacher), QString())},
                         hidden(QStringLiteral("id"), QString::number(id))});
        s += common::htmlBlockEnd() + common::htmlTail();
        return s;
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("editBigItem()"), kModule);
        return QString();
    }
}

// Adds a big item when id is 0 or less and changes the existing one otherwise. A refusal returns
// early, so nothing is reloaded and the page with the user's input stays in the window.
void addOrUpdateBigItem(const QString& sName, int iTeacher, int id) {
    try {
        if (sName.isEmpty()) {
            ui::message(QStringLiteral("名称不可为空！"), ui::Buttons::Ok, QStringLiteral("提示"), ui::Icon::Question);
            return;
        }
        const QString table = QStringLiteral("checkBodyBigItemTab");
        if (!common::checkLengths({{QStringLiteral("名称"), table, QStringLiteral("sName"), sName}}))
            return;
        if (id <= 0) {
            if (nameTaken(table, QStringLiteral("id"), sName, 0)) {
                ui::message(QStringLiteral("加入失败，此项目已经存在！"), ui::Buttons::Ok, QStringLiteral("提示"), ui::Icon::Information);
                return;
            }
            run(QStringLiteral("insert into checkBodyBigItemTab (sName, iTeacher) values (?, ?)"), {sName, iTeacher});
        } else {
            // Looks the id up in the catalogue first, so an unknown one ends in an error before
            // anything is written.
            if (bigItemById(id, "addOrUpdateBigItem").iLocked == 1) {
                ui::message(QStringLiteral("此项目为系统预定义的，不得更改！"));
                return;
            }
            if (nameTaken(table, QStringLiteral("id"), sName, id)) {
                ui::message(QStringLiteral("更新失败，此项目已经存在！"), ui::Buttons::Ok, QStringLiteral("提示"), ui::Icon::Information);
                return;
            }
            run(QStringLiteral("update checkBodyBigItemTab set sName = ?, iTeacher = ? where id = ?"),
                {sName, iTeacher, id});
        }
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("addOrUpdateBigItem()"), kModule);
        return;
    }
    // healthItemRoot draws from memory and would still show the old names if the catalogue were
    // not reloaded first.
    reloadCatalogueAndTree();
    showInCurrentWindow(healthItemRoot());
}

void deleteBigItem(int id) {
    try {
        // A copy instead of a reference, so the list of small items stays the same through the
        // question and the deletes, whatever happens to the shared catalogue meanwhile.
        const healthBigItem big = bigItemById(id, "deleteBigItem");
        if (big.iLocked == 1) {
            ui::message(QStringLiteral("此项目为系统预定义的，不得删除！"));
            return;
        }
        if (ui::message(QStringLiteral("大项目及其下的小项目及有关此项目的体检数据都会被删除，且不能恢复，你确定要删除吗？"),
                        ui::Buttons::YesNo, QStringLiteral("重要提示")) != ui::Answer::Yes)
            return;
        // Takes in the hidden small items too, which editSmallItemRoot does not list; left behind,
        // they would refer to a big item that no longer exists.
        if (big.hasSmallItems)
            for (const healthSmallItem& small : big.smallItems)
                deleteSmallItemRows(small.id);
        // Comes last: if one of the deletes above fails, the big item is still there and the
        // deletion can be started again.
        run(QStringLiteral("delete from checkBodyBigItemTab where id = ?"), {id});
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("deleteBigItem()"), kModule);
        return;
    }
    reloadCatalogueAndTree();
    showInCurrentWindow(healthItemRoot());
}

// ---- Small items ----------------------------------------------------------

QString editSmallItemRoot(int bigId) {
    try {
        const AppState& st = state();
        const healthBigItem& big = bigItemById(bigId, "editSmallItemRoot");
        QString s = pageHead(QStringLiteral("体检小项目编辑"));
        s += common::htmlBlockBegin(big.sName + QStringLiteral("下所有小项目"),
                                    QStringLiteral("listHealthSmallItem"));
        if (big.hasSmallItems) {
            ListRows rows;
            for (const healthSmallItem& it : big.smallItems) {
                // Hidden items are skipped before gradeTypeName is called, so a type unknown to it
                // does no harm in them.
                if (it.iHidden != 0)
                    continue;
                const bool graded = isGraded(it.iGradeType);
                // One query per listed item, since the catalogue does not supply the number of
                // phrases here. Three phrases show as "(3个)" behind the link.
                const int adviceCount = common::countBySql(
                    QStringLiteral("select count(*) as iCount from checkbodysmalliteminfotab where iSmallId = ?"),
                    {it.id});
                // The order of the cells must follow the six headings below; the seventh cell has
                // no heading and carries the item's id. The cells with links are passed as HTML,
                // the stored names and units as text.
                rows.append(ListRow{
                    ListCell::text(it.sName),
                    ListCell::text(gradeTypeName(it.iGradeType)),
                    ListCell::text(graded ? QString::number(it.iGradeNum) : kNotGraded),
                    graded ? ListCell::html(pageLink(QStringLiteral("editSmallGrade"), it.id,
                                                     QStringLiteral("修改各等级数值")))
                           : ListCell::text(kNotGraded),
                    ListCell::text(it.sDanWei),
                    ListCell::html(pageLink(QStringLiteral("editSmallInfo"), it.id, QStringLiteral("常用建议设置")) +
                                   QStringLiteral("(") + QString::number(adviceCount) + QStringLiteral("个)")),
                    ListCell::text(QString::number(it.id))});
            }
            s += common::htmlListTableByAction(
                st.noGroupHeaders,
                {QStringLiteral("名称"), QStringLiteral("体检结果的类型"), QStringLiteral("分几个等级"),
                 QStringLiteral("修改等级数值"), QStringLiteral("单位"), QStringLiteral("设置健康处方建议")},
                rows, QStringLiteral("listHealthSmallItem"), false, true, true, -1, 0, 0, 0, 0, QString(), QString());
        }
        s += common::htmlBlockEnd();
        s += common::htmlBlockBegin(QStringLiteral("给") + big.sName +
                                        QStringLiteral("添加一个小项之第一步"),
                                    QStringLiteral("addSmallItem"));
        // The null item selects the empty form; the -1 does not reach the page. The current big
        // item is preselected.
        s += smallItemForm(QStringLiteral("addSmallItem"), nullptr, bigId, -1);
        // The form's onchange calls showGradeNum, so the script has to be on each page that
        // contains the form.
        s += common::htmlBlockEnd() + showGradeNumScript() + common::htmlTail();
        return s;
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("editSmallItemRoot()"), kModule);
        return QString();
    }
}

QString editSmallItem(int id) {
    try {
        const auto pos = smallItemPosition(id, "editSmallItem");
        // Position and references are valid only as long as the catalogue is not reloaded, which
        // does not happen while the page is built.
        const healthBigItem& big = state().healthItems.at(pos.first);
        const healthSmallItem& item = big.smallItems.at(pos.second);
        QString s = pageHead(QStringLiteral("体检小项目编辑"));
        s += common::htmlBlockBegin(QStringLiteral("修改体检小项目") + item.sName,
                                    QStringLiteral("updateSmallItem"));
        // The big item the small item belongs to now is preselected, so saving without touching it
        // does not move the item.
        s += smallItemForm(QStringLiteral("updateSmallItem"), &item, big.id, id);
        s += common::htmlBlockEnd() + showGradeNumScript() + common::htmlTail();
        return s;
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("editSmallItem()"), kModule);
        return QString();
    }
}

// Adds a small item when id is below 1 and changes the existing one otherwise. id is passed by
// reference: after an insert it holds the new record's id, which the grade page needs. A refusal
// returns early and leaves the window as it is.
void addOrUpdateSmallItem(const QString& sName, const QString& sDanWei, int iGradeType, int iGradeNum, int iBigID,
                          int iOrder, int& id) {
    try {
        if (sName.isEmpty()) {
            ui::message(QStringLiteral("名称不可为空！"), ui::Buttons::Ok, QStringLiteral("提示"), ui::Icon::Question);
            return;
        }
        // The count matters only for graded types; an item whose result is recorded as plain text
        // may have 0.
        if (isGraded(iGradeType) && iGradeNum < 1) {
            ui::message(QStringLiteral("分几个等级的数量不能小于1。"));
            return;
        }
        const QString table = QStringLiteral("checkBodySmallItemTab");
        if (!common::checkLengths({{QStringLiteral("名称"), table, QStringLiteral("sName"), sName},
                                   {QStringLiteral("单位"), table, QStringLiteral("sDanWei"), sDanWei}}))
            return;
        const QString columns = QStringLiteral("sName, iGradeType, iGradeNum, iBigID");
        AppState& st = state();
        if (id < 1) {
            if (nameTaken(table, columns, sName, 0)) {
                ui::message(QStringLiteral("加入失败，此项目已经存在！"), ui::Buttons::Ok, QStringLiteral("提示"), ui::Icon::Information);
                return;
            }
            run(QStringLiteral("insert into checkBodySmallItemTab (sName, sDanWei, iGradeType, iGradeNum, iOrder, "
                               "iBigID) values (?, ?, ?, ?, ?, ?)"),
                {sName, sDanWei, iGradeType, iGradeNum, iOrder, iBigID});
            // The id this connection's insert got: no other session's insert
            // can slip in between.
            st.lastSql = QStringLiteral("select LAST_INSERT_ID() as id");
            // The query has to run on the same connection as the insert and directly after it,
            // because another insert with a generated id would replace the value.
            st.dbRecordset.close();
            st.dbRecordset.open(st.lastSql, st.dbConnection);
            id = st.dbRecordset.eof() ? 0 : common::toInt(st.dbRecordset.field(QStringLiteral("id")).toString());
            st.dbRecordset.close();
        } else {
            // Throws if the item is no longer in the catalogue, so the position can be used
            // without a further test.
            const auto pos = smallItemPosition(id, "addOrUpdateSmallItem");
            if (st.healthItems.at(pos.first).smallItems.at(pos.second).iLocked == 1) {
                ui::message(QStringLiteral("此项目为系统预定义的，不得更改！"));
                return;
            }
            if (nameTaken(table, columns, sName, id)) {
                ui::message(QStringLiteral("更新失败，此项目已经存在！"), ui::Buttons::Ok, QStringLiteral("提示"), ui::Icon::Information);
                return;
            }
            // Writing iBigID is what moves the item to another big item. The stored grades are not
            // touched here, even if the count changes; they are replaced when the grade form is
            // submitted.
            run(QStringLiteral("update checkBodySmallItemTab set sName = ?, sDanWei = ?, iGradeType = ?, "
                               "iGradeNum = ?, iOrder = ?, iBigID = ? where id = ?"),
                {sName, sDanWei, iGradeType, iGradeNum, iOrder, iBigID, id});
        }
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("addOrUpdateSmallItem()"), kModule);
        return;
    }
    // The grade page takes the item and its grade count from the catalogue, so a new item can be
    // found there only after the reload.
    reloadCatalogueAndTree();
    // A graded item goes on to its bands: a new one with a count of 3 gets three rows to fill in.
    // Other types return to the list of the chosen big item.
    showInCurrentWindow(isGraded(iGradeType) ? callGradePage(id) : editSmallItemRoot(iBigID));
}

void deleteSmallItem(int id) {
    // Declared outside the try block and filled before the delete, because afterwards the
    // catalogue no longer tells which big item the small one belonged to.
    int bigId = 0;
    try {
        const auto pos = smallItemPosition(id, "deleteSmallItem");
        const healthBigItem& big = state().healthItems.at(pos.first);
        bigId = big.id;
        if (big.smallItems.at(pos.second).iLocked == 1) {
            ui::message(QStringLiteral("此项目为系统预定义的，不得删除！"));
            return;
        }
        // Any answer other than Yes ends here, before the first delete.
        if (ui::message(QStringLiteral("小项及有关此项目的体检数据都会被删除，且不能恢复，你确定要删除此小项吗？"),
                        ui::Buttons::YesNo, QStringLiteral("重要提示")) != ui::Answer::Yes)
            return;
        deleteSmallItemRows(id);
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("deleteSmallItem()"), kModule);
        return;
    }
    // The reload comes first, as the list is drawn from memory and would still contain the deleted
    // item.
    reloadCatalogueAndTree();
    showInCurrentWindow(editSmallItemRoot(bigId));
}

void registerItemPages() {
    auto& p = state().pageProcedures;
    // Arguments are taken by position, and a missing one reads as 0 or as empty text. A call
    // without an id therefore adds a record in the two save procedures.
    auto num = [](const QVariantList& a, int i) { return i < a.size() ? common::toInt(a.at(i)) : 0; };
    auto text = [](const QVariantList& a, int i) { return i < a.size() ? a.at(i).toString() : QString(); };
    p.add(QStringLiteral("healthItemRoot"), [](const QVariantList&) { return healthItemRoot(); });
    // The helpers are captured by value, since the procedures run after this function has ended.
    p.add(QStringLiteral("editBigItem"), [=](const QVariantList& a) { return editBigItem(num(a, 0)); });
    // Returns an empty string because the function shows the next page in the window itself; the
    // other save and delete procedures do the same.
    p.add(QStringLiteral("addOrUpdateBigItem"), [=](const QVariantList& a) {
        addOrUpdateBigItem(text(a, 0), num(a, 1), num(a, 2));
        return QString();
    });
    p.add(QStringLiteral("deleteBigItem"), [=](const QVariantList& a) {
        deleteBigItem(num(a, 0));
        return QString();
    });
    p.add(QStringLiteral("editSmallItemRoot"), [=](const QVariantList& a) { return editSmallItemRoot(num(a, 0)); });
    p.add(QStringLiteral("editSmallItem"), [=](const QVariantList& a) { return editSmallItem(num(a, 0)); });
    p.add(QStringLiteral("addOrUpdateSmallItem"), [=](const QVariantList& a) {
        // The function needs a variable to store a new id in. It is not used afterwards, as the
        // grade page has been called with it already.
        int id = num(a, 6);
        addOrUpdateSmallItem(text(a, 0), text(a, 1), num(a, 2), num(a, 3), num(a, 4), num(a, 5), id);
        return QString();
    });
    p.add(QStringLiteral("deleteSmallItem"), [=](const QVariantList& a) {
        deleteSmallItem(num(a, 0));
        return QString();
    });
}

}  // namespace clinic
