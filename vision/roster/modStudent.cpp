/*
 * Builds the HTML pages and the tree for managing the children of a class, and inserts, updates or
 * deletes a child's row in the local database. The add and edit pages post back named fields, and
 * addOrUpdateStudent looks the values up by those names, so form and handler must agree on them.
 * After a save or delete the cached class is reloaded first and the list page rebuilt second,
 * because the list of an ordinary class is drawn from the cache. Virtual classes (iXN above 0) are
 * read from the database instead. The functions share the recordset and lastSql held in state().
 */
#include "common/errors.h"
#include "common/html.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ui/entryrule.h"
#include "platform/ui/ui.h"
#include "vision/core/classcache.h"
#include "vision/core/frmWEB.h"
#include "vision/core/helpers.h"
#include "vision/core/pages.h"
#include "vision/core/localchange.h"
#include "vision/core/state.h"
#include "vision/roster/roster.h"
#include "vision/roster/roster_p.h"

#include <QTreeWidgetItem>

namespace vision {

using platform::AppError;

namespace {

// References to strings reached through roster_p.h, so nothing is copied here. kModule goes to
// reportError with the name of the function that failed.
const QString& kModule = roster_detail::kChildModule;
const QString& kClassGone = roster_detail::kClassGone;

// Birthdays and leave dates are turned into text here. The join date on the edit page goes through
// shortDateText instead.
QString dayText(const QDate& d) { return common::isoDateText(d); }

// Works on a copy, so the argument keeps its spaces. It removes the plain space character wherever
// it stands, not just at the ends: "A B " becomes "AB". Other white space, such as a full-width
// space, stays.
QString noSpaces(const QString& s) { return QString(s).remove(QLatin1Char(' ')); }

// The name is the key under which addOrUpdateStudent finds the value. The id is passed separately
// because it does not follow from the name in a fixed way: sName has sNameID, but sHJAddr has
// sHJAddrAdd and dLeaveDate has dLeaveDateId.
QString input(const char* name, const char* id, const QString& value, int size, int maxLength,
              const char* type = "text") {
    return common::htmlInput(QLatin1String(type), QLatin1String(name), QLatin1String(id), value, size, maxLength,
                             false, QString());
}

// The href does nothing by itself; the request travels in the value attribute. For the birthday it
// reads callType=openNew&action=selectDate&fieldName=dBirthday, so field has to be the name of the
// date input beside the link, not its id.
QString dateLink(const char* field, const char* id) {
    return QStringLiteral("<a href='javascript:noAction();' value='callType=openNew&action=selectDate&fieldName=") +
           QLatin1String(field) + QStringLiteral("' id='") + QLatin1String(id) +
           QStringLiteral("'><font color='#0000ff'>选择</font></a>");
}

// Tells the user to leave the join date blank unless the child joined mid-course. A blank one
// passes the checks in addOrUpdateStudent and is stored as NULL.
const QString kInsertNote = QStringLiteral("&nbsp;&nbsp;<font color=#ff0000>如果不是插班生，则不要填写</font>");

// The option values are the numbers kept in iSex, 0 for 女 and 1 for 男; the save turns the posted
// text back into a number.
common::HtmlOptions sexOptions() { return {{QStringLiteral("0"), QStringLiteral("女")}, {QStringLiteral("1"), QStringLiteral("男")}}; }

// Value and label are the same text, so the word itself is what sMZ stores. Changing a label here
// therefore changes what new saves write, while rows with the old word rely on keeping() to show
// it.
common::HtmlOptions nationOptions() {
    common::HtmlOptions o;
    // The literals are narrow UTF-8 strings, hence fromUtf8 below; QLatin1String would garble the
    // Chinese text.
    for (const char* n : {"汉族", "少数民族", "外籍"})
        o.append({QString::fromUtf8(n), QString::fromUtf8(n)});
    return o;
}

// The options with the stored value added as an extra, selected option when
// none of them holds it: a save of the unchanged page then keeps it. An
// empty value has nothing to keep: the first option shows and is stored.
common::HtmlOptions keeping(common::HtmlOptions options, const QString& stored, const QString& text) {
    if (stored.isEmpty())
        return options;
    // Case is ignored, so a stored value that differs from an option just in case counts as
    // present and gets no second entry.
    for (const common::HtmlOption& o : options)
        if (o.value.compare(stored, Qt::CaseInsensitive) == 0)
            return options;
    // For example, a stored 回族 is none of the three entries of nationOptions(), so it becomes a
    // fourth. This function merely appends it; it ends up selected because the callers also pass
    // the stored value to htmlSelect.
    options.append({stored, text});
    return options;
}

// The fields that the add form and the edit page share, after the class row.
struct ChildForm {
    // Holds display text for the inputs, not typed values. editStudent fills it by position, so a
    // field added, removed or moved here must be changed in that initialiser too, or later values
    // land in the wrong inputs without a compile error. sMonth is the mother's name, as its label
    // 母亲 shows, and sMontherCompany is her employer.
    QString sStudentID, sName, iSex, dBirthday, dInsertDate, sHomeAddr, sHomeTel, sCardNo, sMZ, sHJAddr, sPCS,
        sBirthAddr, sFather, sFatherPhone, sFatherCompany, sMonth, sMotherPhone, sMontherCompany;
};

// Adds the fields in display order, which differs from the column order used when saving; that
// does no harm because values are posted by name. Both pages call this, so a field added here must
// also be added to the column list and the parameter loop of addOrUpdateStudent to be stored.
// cardLabel is a parameter because the two pages word that label differently.
void appendFamilyFields(common::HtmlFields& f, const ChildForm& c, const char* cardLabel) {
    f.append({QStringLiteral("家庭住址"), input("sHomeAddr", "sHomeAddrID", c.sHomeAddr, 50, 255)});
    f.append({QStringLiteral("家庭电话"), input("sHomeTel", "sHomeTelID", c.sHomeTel, 16, 16)});
    f.append({QString::fromUtf8(cardLabel), input("sCardNo", "sCardNoID", c.sCardNo, 20, 20)});
    // A nationality outside the fixed list stays selectable, so editing something else on the page
    // does not replace it.
    f.append({QStringLiteral("民族"), common::htmlSelect(QStringLiteral("sMZ"), keeping(nationOptions(), c.sMZ, c.sMZ),
                                                         c.sMZ, QString())});
    f.append({QStringLiteral("户籍地址"), input("sHJAddr", "sHJAddrAdd", c.sHJAddr, 16, 16)});
    f.append({QStringLiteral("所属派出所"), input("sPCS", "sPCSID", c.sPCS, 16, 16)});
    f.append({QStringLiteral("出生地址"), input("sBirthAddr", "sBirthAddrID", c.sBirthAddr, 16, 16)});
    f.append({QStringLiteral("父亲"), input("sFather", "sFatherID", c.sFather, 16, 16)});
    f.append({QStringLiteral("父亲电话"), input("sFatherPhone", "sFatherPhoneID", c.sFatherPhone, 16, 16)});
    f.append({QStringLiteral("父亲单位"), input("sFatherCompany", "sFatherCompanyID", c.sFatherCompany, 25, 255)});
    f.append({QStringLiteral("母亲"), input("sMonth", "sMonthID", c.sMonth, 16, 16)});
    f.append({QStringLiteral("母亲电话"), input("sMotherPhone", "sMotherPhoneID", c.sMotherPhone, 16, 16)});
    f.append({QStringLiteral("母亲单位"), input("sMontherCompany", "sMontherCompanyID", c.sMontherCompany, 25, 255)});
}

// Puts the pieces in the order they must nest: head, block begin, form, block end, tail. The form
// argument selects the form definition through actionFormDef, while blockId names the surrounding
// block; on the add page the two differ.
QString page(const QString& title, const QString& blockTitle, const QString& blockId, const QString& form,
             const common::HtmlFields& fields) {
    QString h = vision::htmlHead(title, 0, QString(), 90, QStringLiteral("#ffffff"), false, false);
    h += common::htmlBlockBegin(blockTitle, blockId);
    h += common::htmlForm(common::actionFormDef(form), fields, 20, 1);
    h += common::htmlBlockEnd();
    h += common::htmlTail();
    return h;
}

// -1 when the local file holds no class of that id, else its iXN.
int classKind(int classId) {
    // Callers test the result by sign: below 0 the class is gone, 0 is an ordinary class shown
    // from the cache, above 0 is a virtual class. The query uses the shared st.dbRecordset and
    // replaces lastSql, so a caller must have finished reading that recordset before calling.
    VisionState& st = state();
    st.lastSql = QStringLiteral("select iXN from classtab where id=?");
    // Closed before opening because the recordset is shared, and an exception thrown between an
    // earlier open and its close would have left it open. The other queries here follow the same
    // pattern.
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.localConnection, {classId});
    const int kind = st.dbRecordset.eof() ? -1 : common::toInt(st.dbRecordset.field(0));
    st.dbRecordset.close();
    return kind;
}

// Refreshes one cached class from the database after its children changed. It must run before
// listStudentHTML, which otherwise draws the old children.
void reloadCachedClass(int classId) {
    VisionState& st = state();
    // Classes are held from index 1 on, as the loops over classCache show, so an index of 0 or
    // less means there is no cached entry to refresh and the call does nothing.
    const int i = findClassIndex(classId);
    if (i > 0)
        st.classCache[i] = loadStudents(st.classCache(i));
}

// Gives eight cells although childTable has seven headings: the last one is the child's row id.
// Both the cached and the queried list use this function, so they keep the same columns; a change
// of order here needs the same change in the headings.
common::ListRow childRow(int n, const QString& sStudentID, const QString& sName, const QDate& birthday,
                         const common::AgeArray& age, const QString& iSex, int iStatus, int id) {
    return {common::ListCell::text(QString::number(n)),
            common::ListCell::text(sStudentID),
            common::ListCell::text(noSpaces(sName)),
            common::ListCell::text(dayText(birthday)),
            common::ListCell::text(common::formatAge(age)),
            common::ListCell::text(common::sexText(iSex)),
            common::ListCell::text(studentStatusText(iStatus)),
            common::ListCell::text(QString::number(id))};
}

// Takes the rows by value and moves them on, so a caller that passes them with std::move no longer
// has them afterwards.
QString childTable(common::ListRows rows) {
    const common::ColumnHeads heads = {QStringLiteral("序号"), QStringLiteral("学号"), QStringLiteral("姓名"),
                                       QStringLiteral("出生日期"), QStringLiteral("年龄"), QStringLiteral("性别"),
                                       QStringLiteral("状态")};
    return vision::htmlListTableByAction(common::GroupHeaders{}, heads, std::move(rows), QStringLiteral("student"), false, true,
                                         true, -1, 0, 0, 0, 0, QString(), QString());
}

}  // namespace

// Has two results: it fills the tree of the current window and returns the help page. When no
// window is registered under the current index, the tree part is skipped and the page is still
// returned.
QString studentMenuHTML() {
    VisionState& st = state();
    if (frmWEB* w = st.webForms.value(st.currentWebIndex)) {
        w->setLineStyle(1);
        w->clearTree();
        w->setSingleSel(false);
        QTreeWidgetItem* root = w->addNode(nullptr, QStringLiteral("item1=1"), QStringLiteral("各班儿童管理"), 1);
        // The flag means yes when it is -1, not 1 or true; editStudent tests it the same way.
        if (st.hasClasses == -1) {
            for (qsizetype i = 1; i < st.classCache.size(); ++i) {
                const classEntry& e = st.classCache[i];
                // The key carries the class and, in the child nodes, the operation. For class 7
                // the add node gets item1=1&item2=7&item3=add.
                const QString key = QStringLiteral("item1=1&item2=") + QString::number(e.id);
                QTreeWidgetItem* node = w->addNode(root, key, e.displayName + QStringLiteral("(双击)"), 1);
                root->setExpanded(true);
                w->addNode(node, key + QStringLiteral("&item3=add"), QStringLiteral("新加入一个儿童"), 5);
                w->addNode(node, key + QStringLiteral("&item3=daoru"), QStringLiteral("从Excel中导入儿童"), 2);
                w->addNode(node, key + QStringLiteral("&item3=daochu"), QStringLiteral("将儿童导出到Excel"), 2);
            }
        }
        // Virtual classes are read afresh from the database and placed at the top level, beside
        // the root of the ordinary classes.
        st.lastSql = QStringLiteral("select * from classtab where iXN=1 order by id asc");
        st.dbRecordset.close();
        st.dbRecordset.open(st.lastSql, st.localConnection);
        for (int n = 1; !st.dbRecordset.eof(); st.dbRecordset.moveNext(), ++n) {
            // These keys start at item2 and have no item1 part, unlike those of ordinary classes:
            // id 9 gives item2=9 and, for adding, item2=9&item3=add.
            const QString key =
                QStringLiteral("item2=") + QString::number(common::toInt(st.dbRecordset.field(QStringLiteral("id"))));
            // The number in the label is a running count in id order, not the id. Ids 4 and 9
            // appear as 虚拟班1 and 虚拟班2, and once 4 is gone, 9 appears as 虚拟班1. The id in the key is
            // what identifies the class.
            QTreeWidgetItem* node = w->addNode(nullptr, key, QStringLiteral("虚拟班") + QString::number(n), 1);
            w->addNode(node, key + QStringLiteral("&item3=add"), QStringLiteral("新加入一个儿童"), 3);
        }
        st.dbRecordset.close();
        w->setSingleSel(true);
    }
    return vision::htmlHead(QStringLiteral("提示"), 0, QString(), 90, QStringLiteral("#F7F7F7"), false, false) +
           QStringLiteral(
               "<b>欢迎进入“儿童管理”！</b><br>"
               "<font color=#ff0000 size=3 ><b>注意：</b></font><br>"
               "<font color=#ff0000 size=3 >1、儿童会自动跟随班级升班。如果转班或中途离校，请双击班级->点击某个儿童的“修改”，"
               "设置离校和离校日期即可。<br>"
               "2、在班级的儿童列表里，点某个小孩的“报表”，可以查看其各学期的全部情况（基本情况、体检、活动等）。<br><br>"
               "3、 “批量导入儿童”时请注意格式：<br>第一行必须为标题，且至少包括“姓名”“性别”“出生日期”！可以先进行一次批量导出，"
               "就得到需要的格式。<br>"
               "</font>");
}

// Returns the form for a new child of the given class, or an empty string after a message when the
// class is gone or the database fails.
QString addStudent(int classId) {
    try {
        // A class deleted after the tree was built would take children that
        // no list shows.
        if (classKind(classId) < 0) {
            platform::ui::message(kClassGone, platform::ui::Buttons::Ok, QStringLiteral("提示"),
                                  platform::ui::Icon::Information);
            return QString();
        }
        // Fields left unset stay empty strings and give empty inputs. The two set below are the
        // values preselected in their lists, 男 and 汉族.
        ChildForm c;
        c.iSex = QStringLiteral("1");
        c.sMZ = QStringLiteral("汉族");
        common::HtmlFields f;
        f.append({QStringLiteral("学号"), input("sStudentID", "sStudentIDID", QString(), 16, 30)});
        f.append({QStringLiteral("姓名"), input("sName", "sNameID", QString(), 16, 16)});
        f.append({QStringLiteral("性别"), common::htmlSelect(QStringLiteral("iSex"), sexOptions(), c.iSex, QString())});
        f.append({QStringLiteral("出生日期"), input("dBirthday", "dBirthdayID", dayText(QDate::currentDate()), 16, 16) +
                                                  dateLink("dBirthday", "selectDatedDate")});
        f.append({QStringLiteral("插班日期"), input("dInsertDate", "dInsertDateID", QString(), 16, 255) +
                                                  dateLink("dInsertDate", "selectDatedInsertDate") + kInsertNote});
        appendFamilyFields(f, c, "身份证号码");
        // The class travels as a hidden field and is checked again on saving, since it can be
        // deleted while the form is open. There is no id field here, in contrast to the edit page,
        // and so the save inserts a row.
        f.append({QStringLiteral("HIDDEN"), input("iC_id", "iC_idID", QString::number(classId), 16, 16, "hidden")});
        f.append({QStringLiteral("HIDDEN"), input("action", "actionID", QStringLiteral("addStudent"), 16, 16, "hidden")});
        return page(QStringLiteral("添加新儿童"), QStringLiteral("添加一个新儿童"), QStringLiteral("addClass"),
                    QStringLiteral("addStudent"), f);
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("addStudent()"), kModule);
        return QString();
    }
}

// Builds the list page from one of two sources, depending on the kind of class. A class that is
// gone gives just the closing HTML, and a database error gives an empty string.
QString listStudentHTML(int classId) {
    VisionState& st = state();
    try {
        const int kind = classKind(classId);
        if (kind < 0)
            return common::htmlTail();
        QString h;
        common::ListRows rows;
        // An ordinary class is drawn from its cache entry without reading the children from the
        // database, so the page is as current as the last reload of that class.
        if (kind == 0) {
            const classEntry& e = st.classCache(findClassIndex(classId));
            h = vision::htmlHead(QStringLiteral("班级【") + e.displayName + QStringLiteral("】的所有儿童"), 0, QString(),
                                 90, QStringLiteral("#ffffff"), false, false);
            h += QStringLiteral("<font color=#ff0000>对于“转校”或“转班”的儿童建议不要删除，点[修改]然后设置为“未上完就离校”"
                                "或“重新选择班级”即可</font><br>");
            h += common::htmlBlockBegin(QStringLiteral("【") + e.displayName + QStringLiteral("】所有儿童"),
                                        QStringLiteral("listStudent"));
            rows.reserve(e.childCount);
            // Children are counted from 1, so childCount 3 needs an array of size 4. The second
            // condition stops the loop at the end of the array should the count be larger than
            // what it holds.
            for (int k = 1; k <= e.childCount && k < e.children.size(); ++k) {
                const childEntry& c = e.children[k];
                rows.append(childRow(k, c.sStudentID, c.sName, c.dBirthday, c.age, c.iSex, c.iStatus, c.id));
            }
        } else {
            h = vision::htmlHead(QStringLiteral("虚拟班的所有儿童"), 0, QString(), 90, QStringLiteral("#ffffff"), false,
                                 false);
            h += common::htmlBlockBegin(QStringLiteral("所有儿童"), QStringLiteral("listStudent"));
            st.lastSql = QStringLiteral("select * from studenttab where iC_Id=? order by sStudentID asc,sName asc");
            // The second recordset is used for the rows, which leaves st.dbRecordset free while
            // the loop runs.
            platform::Recordset& rs = st.dbRecordset2;
            rs.close();
            rs.open(st.lastSql, st.localConnection, {classId});
            // Taken once before the loop, so that the ages in one list refer to the same day even
            // if midnight passes meanwhile. Cached children bring their age with them; here it is
            // worked out from the birthday.
            const QDate today = QDate::currentDate();
            for (int n = 1; !rs.eof(); rs.moveNext(), ++n) {
                const QDate born = common::parseDateText(rs.field(QStringLiteral("dBirthday")).toString());
                rows.append(childRow(n, rs.field(QStringLiteral("sStudentID")).toString(),
                                     rs.field(QStringLiteral("sName")).toString(), born,
                                     common::ageYearsMonths(born, today), rs.field(QStringLiteral("iSex")).toString(),
                                     common::toInt(rs.field(QStringLiteral("iStatus"))),
                                     common::toInt(rs.field(QStringLiteral("id")))));
            }
            rs.close();
        }
        // A class without children gets the page and its block but no table, not even the
        // headings.
        if (!rows.isEmpty())
            h += childTable(std::move(rows));
        h += common::htmlBlockEnd();
        h += common::htmlTail();
        return h;
    } catch (const AppError&) {
        return QString();
    }
}

namespace {

// Shows why the input was rejected, with or without the caption and icon. The result is false in
// both cases; addOrUpdateStudent returns nothing and so casts it to void to refuse and leave in
// one statement.
bool refuse(const QString& text, bool withCaption) {
    if (withCaption)
        platform::ui::message(text, platform::ui::Buttons::Ok, QStringLiteral("提示"), platform::ui::Icon::Question);
    else
        platform::ui::message(text);
    return false;
}

// The stored form of a join or leave date: "yyyy-MM-dd", NULL when empty.
QVariant optionalDate(const QString& text) {
    // An empty QVariant is bound as NULL. Text that is not blank must already have been checked,
    // because storedDateText gives an empty string for something it cannot read as a date, and
    // that string would be stored.
    return text.trimmed().isEmpty() ? QVariant() : QVariant(storedDateText(text));
}

}  // namespace

// Serves both forms: an id above 0 updates that child, otherwise a new one is inserted. The input
// checks come first, then the checks against the database, then the single write, so a refusal at
// any stage leaves the row as it was. Afterwards the affected cached classes are reloaded and the
// list of the target class is shown.
void addOrUpdateStudent(const common::ParamPairs& pairs) {
    VisionState& st = state();
    auto get = [&](const char* name) { return common::getParam(pairs, QLatin1String(name), true); };
    // Used for the text fields, so spaces inside names and addresses are dropped before storing.
    // The dates and numbers go through get instead.
    auto bare = [&](const char* name) { return noSpaces(get(name)); };
    try {
        const int id = common::toInt(get("id"));
        const int classId = common::toInt(get("iC_id"));
        QString sStudentID = bare("sStudentID");
        const QString sName = bare("sName");
        const QString dBirthday = get("dBirthday"), dInsertDate = get("dInsertDate"), dLeaveDate = get("dLeaveDate");
        if (sStudentID.isEmpty())
            return void(refuse(QStringLiteral("儿童号不可为空！"), true));
        if (sName.isEmpty())
            return void(refuse(QStringLiteral("姓名不可为空！"), true));
        // The birthday is required, so a blank one is refused like an unreadable one. The two
        // dates below may be blank, and blank is judged after trimming, just as optionalDate does
        // when it stores NULL.
        if (storedDateText(dBirthday).isEmpty())
            return void(refuse(QStringLiteral("出生日期时间必须正确填写！") + platform::ui::notADateRefusal(dBirthday), true));
        if (!dInsertDate.trimmed().isEmpty() && storedDateText(dInsertDate).isEmpty())
            return void(refuse(QStringLiteral("“插班日期”请填写正确，要么不填！") + platform::ui::notADateRefusal(dInsertDate),
                                 false));
        if (!dLeaveDate.trimmed().isEmpty() && storedDateText(dLeaveDate).isEmpty())
            return void(refuse(QStringLiteral("转校或未上完就离校的日期格式应该正确填写！") +
                                     platform::ui::notADateRefusal(dLeaveDate),
                                 false));
        // Numbers are text and the virtual class list sorts by them, so 7 would come after 10;
        // stored as 07 it comes before. Just one digit is padded: 7 becomes 07, while 12 and 007
        // stay. The empty case was refused above.
        if (sStudentID.size() == 1)
            sStudentID.prepend(QLatin1Char('0'));

        // For a new child this stays equal to classId; for an existing one the stored class
        // replaces it below. Where the two are equal on an update, the class check is skipped, so
        // a child whose class was deleted can still be edited without being moved.
        int oldClass = classId;
        // An update whose id matches no row changes nothing and raises no error, so a child
        // deleted meanwhile has to be detected here. The same query supplies the class the child
        // was in.
        if (id > 0) {
            st.lastSql = QStringLiteral("select sStudentID,sName,dBirthday,iSex,iC_id from studentTab where id=?");
            st.dbRecordset.close();
            st.dbRecordset.open(st.lastSql, st.localConnection, {id});
            const bool found = !st.dbRecordset.eof();
            if (found)
                oldClass = common::toInt(st.dbRecordset.field(QStringLiteral("iC_id")));
            st.dbRecordset.close();
            if (!found) {
                platform::ui::message(QStringLiteral("这个儿童已经不存在（可能已被删除）！"), platform::ui::Buttons::Ok,
                                      QStringLiteral("提示"), platform::ui::Icon::Information);
                return;
            }
        }
        // A new or moved child goes only into a class that a list shows.
        if ((id <= 0 || oldClass != classId) && classKind(classId) < 0) {
            platform::ui::message(kClassGone, platform::ui::Buttons::Ok, QStringLiteral("提示"),
                                  platform::ui::Icon::Information);
            return;
        }
        // Parameters are bound by position: these six, then the thirteen of the loop, must follow
        // the order of the column list below. Swapping two in one place alone would store values
        // under the wrong columns.
        platform::Params p = {sStudentID, sName, storedDateText(dBirthday), common::toInt(get("iSex")), classId,
                              optionalDate(dInsertDate)};
        for (const char* name : {"sHomeAddr", "sHomeTel", "sFather", "sFatherPhone", "sFatherCompany", "sMonth",
                                 "sMotherPhone", "sMontherCompany", "sCardNo", "sMZ", "sHJAddr", "sPCS", "sBirthAddr"})
            p.append(bare(name));
        const QString columns = QStringLiteral(
            "sStudentID,sName,dBirthday,iSex,iC_id,dInsertDate,sHomeAddr,sHomeTel,sFather,sFatherPhone,"
            "sFatherCompany,sMonth,sMotherPhone,sMontherCompany,sCardNo,sMZ,sHJAddr,sPCS,sBirthAddr");
        if (id > 0) {
            // Status and leave date belong to the update alone, since the add form does not ask
            // for them. The id comes last because it fills the placeholder in the where clause,
            // the 22nd after 19 columns and these two.
            p.append(common::toInt(get("iStatus")));
            p.append(optionalDate(dLeaveDate));
            p.append(id);
            // Joining the column names with "=?," gives sStudentID=?,sName=? and so on; the last
            // name has no separator after it, which is why the next literal begins with =?.
            st.localConnection.execute(QStringLiteral("update studentTab set ") +
                                           columns.split(QLatin1Char(',')).join(QStringLiteral("=?,")) +
                                           QStringLiteral("=?,iStatus=?,dLeaveDate=? where id=?"),
                                       p);
        } else {
            // The 19 placeholders match the 19 column names, so a new column needs one more here
            // as well as a value in p. The update text grows by itself.
            st.localConnection.execute(QStringLiteral("insert into studentTab (") + columns +
                                           QStringLiteral(") values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                                       p);
        }
        // A move touches two cached classes: the old one still holds the child and is reloaded
        // here, the new one just after.
        if (id > 0 && oldClass != classId) {
            platform::ui::message(QStringLiteral("修改儿童信息成功,并且转入另一个班!"), platform::ui::Buttons::Ok,
                                  QStringLiteral("提示"), platform::ui::Icon::Information);
            reloadCachedClass(oldClass);
        }
        reloadCachedClass(classId);
        // The page is stored in the shared state first; showPage then displays it in the window,
        // if one is still registered.
        st.pageHtml = listStudentHTML(classId);
        if (frmWEB* w = st.webForms.value(st.currentWebIndex))
            showPage(w->WebEdit);
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("addOrUpdateStudent()"), kModule);
    }
}

// Deletes a child with the check results that refer to it, after the user has confirmed. Nothing
// is read or written unless the answer is Yes.
void deleteStudent(int id) {
    VisionState& st = state();
    if (platform::ui::message(QStringLiteral("删除后不能恢复，你确定要删除此儿童包括其所有信息(卫生保健、体检、收费等等)吗？"),
                              platform::ui::Buttons::YesNo, QStringLiteral("重要提示")) != platform::ui::Answer::Yes)
        return;
    try {
        st.lastSql = QStringLiteral("select * from studentTab where id=?");
        st.dbRecordset.close();
        st.dbRecordset.open(st.lastSql, st.localConnection, {id});
        const bool found = !st.dbRecordset.eof();
        // The class is read before the row disappears, because the reload and the list at the end
        // need it.
        const int classId = found ? common::toInt(st.dbRecordset.field(QStringLiteral("iC_id"))) : 0;
        st.dbRecordset.close();
        if (!found) {
            platform::ui::message(QStringLiteral("这个儿童已经不存在（可能已被删除）！"), platform::ui::Buttons::Ok,
                                  QStringLiteral("提示"), platform::ui::Icon::Information);
            return;
        }
        {
            // Results and child go together or not at all.
            LocalWrite t;
            // The results go first, as they point to the child through iS_Id.
            st.localConnection.execute(QStringLiteral("delete from checkBodyAllTab where  iS_Id=?"), {id});
            st.localConnection.execute(QStringLiteral("delete from studentTab where id=?"), {id});
            t.commit();
        }
        // Shown after the block above has ended, so the LocalWrite object is already gone while
        // the message waits for the user.
        platform::ui::message(QStringLiteral("删除此儿童以及其所有记录成功！"), platform::ui::Buttons::Ok,
                              QStringLiteral("提示"), platform::ui::Icon::Information);
        reloadCachedClass(classId);
        st.pageHtml = listStudentHTML(classId);
        if (frmWEB* w = st.webForms.value(st.currentWebIndex))
            showPage(w->WebEdit);
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("deleteStudent()"), kModule);
    }
}

// Returns the edit page for a child, or an empty string after a message when the child no longer
// exists or the database fails.
QString editStudent(int id) {
    VisionState& st = state();
    try {
        st.lastSql = QStringLiteral("select * from studentTab where id=?");
        st.dbRecordset.close();
        st.dbRecordset.open(st.lastSql, st.localConnection, {id});
        if (st.dbRecordset.eof()) {
            st.dbRecordset.close();
            platform::ui::message(QStringLiteral("这个儿童已经不存在（可能已被删除）！"), platform::ui::Buttons::Ok,
                                  QStringLiteral("提示"), platform::ui::Icon::Information);
            return QString();
        }
        // This is a reference to the shared recordset, not a copy, and both lambdas read through
        // it. Whatever the page needs must be copied out before the close further down.
        const platform::Recordset& rs = st.dbRecordset;
        auto text = [&](const char* name) { return rs.field(QLatin1String(name)).toString(); };
        auto day = [&](const char* name) { return dayText(common::parseDateText(text(name))); };
        // Filled in the order in which ChildForm declares its fields. The empty string in fifth
        // place is dInsertDate, which is set separately below. iSex passes through a number so
        // that its text matches the option values 0 and 1.
        ChildForm c{text("sStudentID"), text("sName"), QString::number(common::toInt(rs.field(QStringLiteral("iSex")))),
                    day("dBirthday"), QString(), text("sHomeAddr"), text("sHomeTel"), text("sCardNo"), text("sMZ"),
                    text("sHJAddr"), text("sPCS"), text("sBirthAddr"), text("sFather"), text("sFatherPhone"),
                    text("sFatherCompany"), text("sMonth"), text("sMotherPhone"), text("sMontherCompany")};
        // A stored 1970-01-01 is treated as no date and shown blank. Saving the page then stores
        // NULL in its place, because optionalDate turns the blank input into an empty QVariant.
        const QDate joined = common::parseDateText(text("dInsertDate"));
        if (joined.isValid() && joined != QDate(1970, 1, 1))
            c.dInsertDate = common::shortDateText(joined);
        const QString dLeaveDate = day("dLeaveDate");
        const int classId = common::toInt(rs.field(QStringLiteral("iC_id")));
        const int iStatus = common::toInt(rs.field(QStringLiteral("iStatus")));
        // No status stored is no status to keep: the page shows "否".
        const bool statusStored = !rs.field(QStringLiteral("iStatus")).isNull();
        // Closed before classKind, which opens the same recordset for its own query; reading rs
        // after this point would no longer give the child's row.
        st.dbRecordset.close();
        const int kind = classKind(classId);

        common::HtmlFields f;
        f.append({QStringLiteral("学号"), input("sStudentID", "sStudentIDID", c.sStudentID, 16, 30)});
        f.append({QStringLiteral("姓名"), input("sName", "sNameID", c.sName, 16, 16)});
        f.append({QStringLiteral("性别"), common::htmlSelect(QStringLiteral("iSex"), sexOptions(), c.iSex, QString())});
        f.append({QStringLiteral("照片"),
                  common::htmlInput(QStringLiteral("text"), QStringLiteral("sPic"), QStringLiteral("sPicID"), QString(),
                                    16, 255, true, QString()) +
                      QStringLiteral("<a href='javascript:noAction();' value='callType=openNew&action=selectFile&"
                                     "fieldName=sPic' id='selFilesPic'>选择</a>&nbsp;&nbsp;<a href='javascript:"
                                     "noAction();' value='callType=openNew&action=setEmpty&fieldName=sPic' "
                                     "id='setEmptysPic'>&nbsp;&nbsp;清空</a>&nbsp;&nbsp; (不填表示不更新照片)&nbsp;"
                                     "<img id='sPicPreview' alt='预览选中的图' />\r\n")});
        // A child in a virtual class cannot be moved from this page: the class id goes back
        // unchanged in a hidden field. In the other cases, a deleted class included, a list is
        // offered.
        if (kind > 0) {
            f.append({QStringLiteral("班级"),
                      input("iC_id", "iC_idID", QString::number(classId), 16, 16, "hidden") + QStringLiteral("虚拟班")});
        } else {
            common::HtmlOptions classes;
            if (st.hasClasses == -1)
                for (qsizetype i = 1; i < st.classCache.size(); ++i)
                    classes.append({QString::number(st.classCache[i].id), st.classCache[i].displayName});
            else
                classes.append({QString(), QString()});
            // If the child's class 12 is no longer in the cache, the list gains an entry with
            // value 12 labelled 已删除班级, already selected. Saving without touching it posts 12
            // again, which counts as no move.
            const QString stored = QString::number(classId);
            f.append({QStringLiteral("班级"), common::htmlSelect(QStringLiteral("iC_id"),
                                                                 keeping(classes, stored, QStringLiteral("已删除班级")),
                                                                 stored, QString())});
        }
        f.append({QStringLiteral("出生日期"),
                  input("dBirthday", "dBirthday", c.dBirthday, 16, 16) + dateLink("dBirthday", "selectDatedDate")});
        f.append({QStringLiteral("插班日期"), input("dInsertDate", "dInsertDateID", c.dInsertDate, 16, 16) +
                                                  dateLink("dInsertDate", "selectDatedInsertDate") + kInsertNote});
        appendFamilyFields(f, c, "身份证");
        // The page offers 1 for 否 and 4 for 是. Another stored status, say 2, is added as a third
        // entry with its own text, so that an unchanged save does not turn it into 1.
        const QString status = QString::number(iStatus);
        const common::HtmlOptions statuses{{QStringLiteral("1"), QStringLiteral("否")},
                                           {QStringLiteral("4"), QStringLiteral("是")}};
        f.append({QStringLiteral("转校或未上完就离开学校"),
                  common::htmlSelect(QStringLiteral("iStatus"),
                                     statusStored ? keeping(statuses, status, studentStatusText(iStatus)) : statuses,
                                     status, QString())});
        f.append({QStringLiteral("转校或未上完就离开学校时的日期"),
                  input("dLeaveDate", "dLeaveDateId", dLeaveDate, 16, 16) + dateLink("dLeaveDate", "selectLeavedDate")});
        // The hidden id is what makes addOrUpdateStudent update this row instead of inserting a
        // new one.
        f.append({QStringLiteral("HIDDEN"), input("id", "idID", QString::number(id), 16, 16, "hidden")});
        f.append({QStringLiteral("HIDDEN"), input("action", "actionID", QStringLiteral("updateStudent"), 16, 16, "hidden")});
        const QString title = QStringLiteral("编辑儿童【") + c.sName + QStringLiteral("】");
        return page(title, title, QStringLiteral("updateStudent"), QStringLiteral("updateStudent"), f);
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("editStudent()"), kModule);
        return QString();
    }
}

}  // namespace vision
