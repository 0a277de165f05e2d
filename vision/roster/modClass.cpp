/*
 * Builds the pages on which the user lists, adds and edits classes, and carries out the resulting
 * inserts, updates and deletes on the local file. The add and edit pages share one path: a
 * ClassForm of texts becomes form rows in classFields, gets its hidden fields, and is wrapped into
 * a page by classPage. After a write, loadClasses runs before the list is shown again, because the
 * list takes names and states of ordinary classes from the class cache. The queries share the
 * state's one recordset, so it is closed before each open and once its rows are read.
 */
#include "common/errors.h"
#include "common/html.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/ui/entryrule.h"
#include "platform/ui/ui.h"
#include "vision/core/classcache.h"
#include "vision/core/frmWEB.h"
#include "vision/core/pages.h"
#include "vision/core/localchange.h"
#include "vision/core/state.h"
#include "vision/roster/roster.h"

namespace vision {

using platform::AppError;

namespace {

const QString kModule = QStringLiteral("mod_xx_bj");

// The position is the value stored in iStartClass: 0 is 托班 and 3 is 大班. Reordering the entries
// would relabel the classes already stored.
const char* const kGrades[] = {"托班", "小班", "中班", "大班"};

const char* const kVirtualNote =
    "所谓虚拟班，比如周末上特长班的校外儿童，可先全部加入到虚拟班里，再到特长班里具体分班。体检、膳食、人数统计都"
    "不含虚拟班的。";

// The range check keeps a stored number outside 0 to 3 from indexing past kGrades; such a number
// gives an empty text.
QString gradeText(int iStartClass) {
    return iStartClass >= 0 && iStartClass <= 3 ? QString::fromUtf8(kGrades[iStartClass]) : QString();
}

// An invalid date gives an empty text, since QDate::toString does, so a date column that cannot be
// parsed is shown blank.
QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The element's id is its name with "ID" added: sTeacher gets the id sTeacherID.
QString textInput(const char* name, const QString& value, int maxLength) {
    const QString n = QLatin1String(name);
    return common::htmlInput(QStringLiteral("text"), n, n + QStringLiteral("ID"), value, 16, maxLength, false,
                             QString());
}

QString hiddenInput(const char* name, const QString& value) {
    const QString n = QLatin1String(name);
    return common::htmlInput(QStringLiteral("hidden"), n, n + QStringLiteral("ID"), value, 16, 16, false,
                             QString());
}

// A date input and its picker link; the dispatch takes no action on the
// link: the dates are typed.
QString dateInput(const char* name, const QString& value, const char* linkId) {
    return textInput(name, value, 16) +
           QStringLiteral("<a href='javascript:noAction();' value='callType=openNew&action=selectDate&fieldName=") +
           QLatin1String(name) + QStringLiteral("' id='") + QLatin1String(linkId) +
           QStringLiteral("'><font color='#0000ff'>选择</font></a>");
}

// The option values are the kGrades positions as text, "0" to "3", the same form in which
// ClassForm carries iStartClass.
common::HtmlOptions gradeOptions() {
    common::HtmlOptions o;
    for (int i = 0; i < 4; ++i)
        o.append({QString::number(i), gradeText(i)});
    return o;
}

common::HtmlOptions sequenceOptions() {
    common::HtmlOptions o;
    for (int i = 1; i <= 20; ++i)
        o.append({QString::number(i), QStringLiteral("第") + digitToChinese(i) + QStringLiteral("班")});
    return o;
}

// "0" and "1" are the values by which the two queries of allClassHTML tell ordinary classes from
// virtual ones.
common::HtmlOptions virtualOptions() { return {{QStringLiteral("0"), QStringLiteral("否")}, {QStringLiteral("1"), QStringLiteral("是")}}; }

// What the form's inputs show, all as text. addClasHTML and editClasHTML fill it by position, so a
// change in the order of the members must be made in both; as every member is a QString, the
// compiler would not notice a swap.
struct ClassForm {
    QString sClassID, dCreateTime, dLeaveTime, iStartClass, iSequence, sTeacher, iXN;
};

// The rows common to adding and editing. The callers append the hidden fields that tell the two
// apart: the action, and for an edit the id.
common::HtmlFields classFields(const ClassForm& f) {
    return {
        {QStringLiteral("班级编号"), textInput("sClassID", f.sClassID, 10)},
        {QStringLiteral("进园时间"), dateInput("dCreateTime", f.dCreateTime, "selectDatedDate")},
        {QStringLiteral("出园时间"), dateInput("dLeaveTime", f.dLeaveTime, "selectDatedDate1")},
        {QStringLiteral("刚进校时是"), common::htmlSelect(QStringLiteral("iStartClass"), gradeOptions(), f.iStartClass, QString())},
        {QStringLiteral("第几班"), common::htmlSelect(QStringLiteral("iSequence"), sequenceOptions(), f.iSequence, QString())},
        {QStringLiteral("班主任"), textInput("sTeacher", f.sTeacher, 10)},
        {QStringLiteral("是虚拟班级"),
         common::htmlSelect(QStringLiteral("iXN"), virtualOptions(), f.iXN, QString()) +
             QStringLiteral("一般选择“否”，") + QString::fromUtf8(kVirtualNote)},
    };
}

// The caller appends its hidden fields to fields beforehand, since the form is complete once
// htmlForm has run. formName picks the form definition, while blockId names only the block around
// it.
QString classPage(const QString& title, const QString& blockTitle, const QString& blockId, const QString& formName,
                  const common::HtmlFields& fields) {
    QString h = vision::htmlHead(title, 0, QString(), 90, QStringLiteral("#ffffff"), false, false);
    h += common::htmlBlockBegin(blockTitle, blockId);
    h += common::htmlForm(common::actionFormDef(formName), fields, 20, 1);
    h += common::htmlBlockEnd();
    h += common::htmlTail();
    return h;
}

// A stored text column, empty for NULL.
QString text(const platform::Recordset& rs, const char* name) { return rs.field(QLatin1String(name)).toString(); }

}  // namespace

// Going through a QDate gives every stored date the one notation yyyy-MM-dd, however it was typed.
// An empty result means no valid date: addOrUpdateClas then refuses the input, and the workbook
// import puts its substitute birthday in.
QString storedDateText(const QString& submitted) {
    const QDate d = common::parseDateText(submitted.trimmed());
    return d.isValid() ? dayText(d) : QString();
}

// Fills the tree of the current window instead of returning a page; without a window at the
// current index it does nothing.
void classMenuHTML() {
    VisionState& st = state();
    frmWEB* w = st.webForms.value(st.currentWebIndex);
    if (!w)
        return;
    w->clearTree();
    w->setLineStyle(1);
    w->setSingleSel(false);
    w->addNode(nullptr, QStringLiteral("item1=2"), QStringLiteral("新加一个班级"), 5);
    w->addNode(nullptr, QStringLiteral("item1=1"), st.schoolName + QStringLiteral("的所有班级"), 1);
    w->setSingleSel(true);
}

// Lists the ordinary classes first and the virtual ones after them in one table. A database
// failure is reported and gives an empty text instead of a partial page.
QString allClassHTML() {
    VisionState& st = state();
    try {
        QString h = vision::htmlHead(QStringLiteral("所有班级"), 0, QString(), 90, QStringLiteral("#ffffff"), false, false);
        h += common::htmlBlockBegin(QStringLiteral("所有班级"), QStringLiteral("listClass"));
        common::ListRows rows;
        // Latest entry date first; classes that entered on the same day follow by starting grade,
        // then by number.
        st.lastSql = QStringLiteral(
            "select * from classtab where iXN=0 order by dCreateTime desc,iStartClass asc,iSequence asc");
        st.dbRecordset.close();
        st.dbRecordset.open(st.lastSql, st.localConnection);
        for (; !st.dbRecordset.eof(); st.dbRecordset.moveNext()) {
            const platform::Recordset& rs = st.dbRecordset;
            const int id = common::toInt(rs.field(QStringLiteral("id")));
            // The display name and the state come from the class cache, not from the row, so the
            // cache has to be current when the page is built.
            const classEntry& e = st.classCache(findClassIndex(id));
            // Nine cells stand against eight column heads: the ninth, the class id, has no head of
            // its own.
            rows.append({common::ListCell::text(text(rs, "sClassID")), common::ListCell::text(e.displayName),
                         common::ListCell::text(dayText(common::parseDateText(text(rs, "dCreateTime")))),
                         common::ListCell::text(dayText(common::parseDateText(text(rs, "dLeaveTime")))),
                         common::ListCell::text(gradeText(common::toInt(rs.field(QStringLiteral("iStartClass"))))),
                         common::ListCell::text(classStatusText(e.state)),
                         common::ListCell::text(text(rs, "sTeacher")), common::ListCell::text(QString()),
                         common::ListCell::text(QString::number(id))});
        }
        st.dbRecordset.close();
        st.lastSql = QStringLiteral("select * from classtab where iXN=1 order by id asc");
        st.dbRecordset.open(st.lastSql, st.localConnection);
        // A virtual class is named by its place in id order, not by a stored name. With ids 4 and
        // 9 the list shows 虚拟班1 and 虚拟班2; once 4 is deleted, 9 is shown as 虚拟班1.
        for (int n = 1; !st.dbRecordset.eof(); st.dbRecordset.moveNext(), ++n) {
            const platform::Recordset& rs = st.dbRecordset;
            // The four empty cells hold the places of the two dates, the starting grade and the
            // state, so that the teacher and the id stay in the same columns as for ordinary
            // classes.
            rows.append({common::ListCell::text(text(rs, "sClassID")),
                         common::ListCell::text(QStringLiteral("虚拟班") + QString::number(n)), {}, {}, {}, {},
                         common::ListCell::text(text(rs, "sTeacher")), common::ListCell::text(QStringLiteral("是")),
                         common::ListCell::text(QString::number(common::toInt(rs.field(QStringLiteral("id")))))});
        }
        st.dbRecordset.close();
        const common::ColumnHeads heads = {QStringLiteral("班级编号"), QStringLiteral("班级名称"),
                                           QStringLiteral("进园时间"), QStringLiteral("离园时间"),
                                           QStringLiteral("刚进园时是"), QStringLiteral("状态"),
                                           QStringLiteral("班主任"), QStringLiteral("是虚拟班级")};
        h += vision::htmlListTableByAction(common::GroupHeaders{}, heads, rows, QStringLiteral("class"), false, true, true, -1, 0, 0, 0, 0,
                                   QString(), QString());
        h += QString::fromUtf8(kVirtualNote);
        h += common::htmlBlockEnd();
        h += common::htmlTail();
        return h;
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("allClassHTML()"), kModule);
        return QString();
    }
}

QString addClasHTML() {
    try {
        const QDate today = QDate::currentDate();
        // A new class starts as an ordinary 小班 number 1, entering today and leaving three years
        // later. From 29 February 2024 the leaving date becomes 28 February 2027, as addYears
        // falls back to the last valid day.
        ClassForm f{QString(), dayText(today), dayText(today.addYears(3)), QStringLiteral("1"), QStringLiteral("1"),
                    QString(), QStringLiteral("0")};
        common::HtmlFields fields = classFields(f);
        fields.append({QStringLiteral("HIDDEN"), hiddenInput("action", QStringLiteral("addClass"))});
        return classPage(QStringLiteral("添加一个新班级"), QStringLiteral("添加一个新班级"), QStringLiteral("addClass"),
                         QStringLiteral("addClass"), fields);
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("addClasHTML()"), kModule);
        return QString();
    }
}

// Gives an empty text, without a message, when no class has this id.
QString editClasHTML(int id) {
    VisionState& st = state();
    try {
        st.lastSql = QStringLiteral("select * from classtab where id=?");
        st.dbRecordset.close();
        st.dbRecordset.open(st.lastSql, st.localConnection, {id});
        if (st.dbRecordset.eof()) {
            st.dbRecordset.close();
            return QString();
        }
        const platform::Recordset& rs = st.dbRecordset;
        ClassForm f{text(rs, "sClassID"),
                    dayText(common::parseDateText(text(rs, "dCreateTime"))),
                    dayText(common::parseDateText(text(rs, "dLeaveTime"))),
                    text(rs, "iStartClass"),
                    text(rs, "iSequence"),
                    text(rs, "sTeacher"),
                    text(rs, "iXN")};
        // The recordset can be closed here because f already holds the texts; rs refers to the
        // shared recordset and must not be read after this.
        st.dbRecordset.close();
        common::HtmlFields fields = classFields(f);
        fields.append({QStringLiteral("HIDDEN"), hiddenInput("id", QString::number(id))});
        fields.append({QStringLiteral("HIDDEN"), hiddenInput("action", QStringLiteral("updateClass"))});
        return classPage(QStringLiteral("编辑班级"), QStringLiteral("修改班级"), QStringLiteral("editClass"),
                         QStringLiteral("updateClass"), fields);
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("editClasHTML()"), kModule);
        return QString();
    }
}

// An id above 0 updates that class, any other id inserts a new one. Nothing is stored unless both
// dates are valid.
void addOrUpdateClas(const QString& sClassID, const QString& dCreateTime, const QString& dLeaveTime,
                     const QString& iSequence, int iStartClass, const QString& sTeacher, int iXN, int id) {
    VisionState& st = state();
    try {
        const QString created = storedDateText(dCreateTime), leaves = storedDateText(dLeaveTime);
        if (created.isEmpty() || leaves.isEmpty()) {
            // The message quotes one date only: with both invalid it is the entry date, and the
            // leaving date comes up at the next attempt.
            platform::ui::message(QStringLiteral("入园时间与离园时间必须正确填写！") +
                                      platform::ui::notADateRefusal(created.isEmpty() ? dCreateTime : dLeaveTime),
                                  platform::ui::Buttons::Ok,
                                  QStringLiteral("提示"), platform::ui::Icon::Question);
            return;
        }
        // The values follow the column order of both statements below, with the id appended for
        // the update's where. iSequence comes before iStartClass here, the reverse of ClassForm;
        // both are integers, so a swap would be stored without an error.
        platform::Params params = {sClassID, created, leaves, common::toInt(iSequence), iStartClass, sTeacher, iXN};
        if (id > 0) {
            st.lastSql = QStringLiteral(
                "update classTab set sClassID=?,dCreateTime=?,dLeaveTime=?,iSequence=?,iStartClass=?,sTeacher=?,"
                "iXN=? where id=?");
            params.append(id);
        } else {
            st.lastSql = QStringLiteral(
                "insert into classTab (sClassID,dCreateTime,dLeaveTime,iSequence,iStartClass,sTeacher,iXN) "
                "values (?,?,?,?,?,?,?)");
        }
        st.localConnection.execute(st.lastSql, params);
        // Must precede allClassHTML, which would otherwise look the new or changed class up in the
        // old cache.
        loadClasses();
        showInCurrentWindow(allClassHTML());
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("addOrUpdateClas()"), kModule);
    }
}

// Any answer but Yes leaves everything as it is. iC_id is the id of the classTab row, which the
// children carry in their iC_id column.
void deleteClass(int iC_id) {
    VisionState& st = state();
    if (platform::ui::message(
            QStringLiteral("这个班的所有儿童以及儿童数据(体检、卫生保健、收费等)将一起被删除，且不能恢复，你确定要删除此班级吗？"),
            platform::ui::Buttons::YesNo, QStringLiteral("重要提示")) != platform::ui::Answer::Yes)
        return;
    try {
        {
            // A class goes whole or stays whole: results, children and the
            // class row in one unit.
            LocalWrite t;
            // The results have to go first: they are found through the children's rows. With the
            // children deleted before them, the inner select would find no ids and the results
            // would stay behind.
            st.lastSql = QStringLiteral(
                "delete from checkBodyAllTab where iS_Id in (select id from studentTab where iC_id=?)");
            st.localConnection.execute(st.lastSql, {iC_id});
            st.lastSql = QStringLiteral("delete from studentTab where iC_id=?");
            st.localConnection.execute(st.lastSql, {iC_id});
            st.lastSql = QStringLiteral("delete from classTab where id=?");
            st.localConnection.execute(st.lastSql, {iC_id});
            t.commit();
        }
        // Reached only after the commit. A refused statement goes straight to the catch, so the
        // cache and the list shown stay as they were.
        loadClasses();
        showInCurrentWindow(allClassHTML());
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("deleteClass()"), kModule);
    }
}

}  // namespace vision
