/*
 * Builds the tree, the form pages and the stores behind whole-kindergarten check sessions, and
 * starts the reports of a class. A form page posts its values to a store, which writes in one
 * LocalWrite, reloads checkSessions, rebuilds the tree and then shows the page left in pageHtml.
 * Everything works on the shared VisionState: lastSql holds the statement about to run, and
 * dbRecordset is one recordset used by several functions, so each closes it before opening and
 * after reading. Tree keys and the edit page use indexes in checkSessions, which can change with a
 * reload, while the stores use database ids. The stores and form pages report an AppError
 * themselves; printClassReports lets it pass to its caller.
 */
#include "vision/screening/modHealth.h"

#include "common/errors.h"
#include "common/html.h"
#include "common/openfile.h"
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
#include "vision/screening/checksessions.h"

#include <QDate>
#include <QTreeWidget>

namespace vision {

using platform::AppError;

namespace {

const QString kModule = QStringLiteral("mod_jk_tj");

// The same text form is written to dCheckTime and shown to the user. Year first with padded parts,
// so text order equals date order: "2024-03-05" sorts before "2024-11-01". An invalid date gives
// an empty string.
QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QString tempPage(const QString& text) {
    return vision::htmlHead(QStringLiteral("temp"), 0, QString(), 90, QStringLiteral("#ffffff"), false, false) + text +
           common::htmlTail();
}

// An index without an entry yields a default one from value(), so the result can be null. Both
// callers test it and then skip their window work.
frmWEB* currentWindow() {
    VisionState& st = state();
    return st.webForms.value(st.currentWebIndex).data();
}

void showInCurrentBrowser() {
    if (frmWEB* w = currentWindow())
        showPage(w->WebEdit);
}

QString textInput(const char* name, const char* id, const QString& value, int maxLength) {
    return common::htmlInput(QStringLiteral("text"), QLatin1String(name), QLatin1String(id), value, 16, maxLength, false,
                             QString());
}

QString hiddenInput(const char* name, const char* id, const QString& value) {
    return common::htmlInput(QStringLiteral("hidden"), QLatin1String(name), QLatin1String(id), value, 16, 16, false,
                             QString());
}

// The form of the add and edit pages; id is the session's, or absent.
QString sessionPage(const QString& pageTitle, const QString& blockTitle, const char* formName, const QDate& date,
                    int type, const QString& remark, const int* id) {
    // One name drives the whole form: with "addCheckBody" the button becomes "addCheckBodyOK", its
    // id "addCheckBodyOKID", and the hidden field "action" carries "addCheckBody". Changing the
    // name changes what the page sends back, so the code handling the action must change with it.
    const QString form = QLatin1String(formName);
    QString h = vision::htmlHead(pageTitle, 0, QString(), 90, QStringLiteral("#ffffff"), false, false);
    h += common::htmlBlockBegin(blockTitle, form);
    common::HtmlFormDef def;
    def.name = form;
    def.id = id ? QStringLiteral("updateiMainID") : QStringLiteral("addiMainID");
    def.submitName = form + QStringLiteral("OK");
    def.submitId = form + QStringLiteral("OKID");
    def.submitCaption = QStringLiteral("下一步");
    // The date and the remark are prefilled from the arguments, and kind 4 is the single choice
    // offered, whatever type the session has. The date field accepts free text, which is why
    // addOrUpdateSchoolCheckBody checks it again.
    common::HtmlFields fields = {
        {QStringLiteral("体检日期"),
         textInput("dCheckTime", "checkTimeID", dayText(date), 16) +
             QStringLiteral("<a href='javascript:noAction();' "
                            "value='callType=openNew&action=selectDate&fieldName=dCheckTime' "
                            "id='selectDatedDate'><font color='#0000ff'>选择</font></a>")},
        {QStringLiteral("体检类型"), common::htmlSelect(QStringLiteral("iType"),
                                                      {{QStringLiteral("4"), QStringLiteral("视力筛查体检")}},
                                                      QString::number(type), QString())},
        {QStringLiteral("说明"), textInput("sInfo", "infoID", remark, 10)},
    };
    // The add page has no id field, and addOrUpdateSchoolCheckBody takes an id of 0 or less as a
    // new session.
    if (id)
        fields << common::HtmlField{QStringLiteral("HIDDEN"), hiddenInput("id", "idID", QString::number(*id))};
    fields << common::HtmlField{QStringLiteral("HIDDEN"), hiddenInput("action", "actionID", form)};
    h += common::htmlForm(def, fields, 20, 1);
    h += common::htmlBlockEnd();
    h += common::htmlTail();
    return h;
}

// Writes one row per entry of visionItemIds, eight for a session. It opens no transaction of its
// own: its callers run it inside their LocalWrite, so a failing row takes the session change back
// with it.
void insertVisionItems(int sessionId) {
    VisionState& st = state();
    st.lastSql = QStringLiteral("insert into checkBodyMain_SmallItemTab (iMainID,iSmallItemID) values (?,?)");
    for (const int item : visionItemIds())
        st.localConnection.execute(st.lastSql, {sessionId, item});
}

// The old list goes first, so that saving a session again leaves eight rows and not sixteen.
// Delete and inserts must stay in the caller's LocalWrite, or a failure between them would leave
// the session without items.
void replaceVisionItems(int sessionId) {
    VisionState& st = state();
    st.lastSql = QStringLiteral("delete from checkBodyMain_SmallItemTab where iMainID=?");
    st.localConnection.execute(st.lastSql, {sessionId});
    insertVisionItems(sessionId);
}

// The tree and the session list follow the file after every change.
void reloadAndRebuild(int type) {
    loadCheckSessions();
    // Called for its effect on the tree. The welcome page it returns is dropped here, so the
    // result page in pageHtml is the one shown afterwards.
    healthCheckMenuHTML(type);
}

}  // namespace

// The position in the list is the stored iType, so names may be appended but not reordered or
// removed.
const QStringList& checkTypeNames() {
    static const QStringList names = {QStringLiteral("其他体检"), QStringLiteral("身高体重体检"),
                                      QStringLiteral("入园体检"), QStringLiteral("六一体检"),
                                      QStringLiteral("视力筛查体检")};
    return names;
}

// value() gives an empty string for an index outside the list, negative ones included: 4 gives the
// fifth name, 5 gives "".
QString checkTypeName(int type) { return checkTypeNames().value(type); }

const QList<int>& visionItemIds() {
    // The same ids are written out in the SQL of addOrUpdateSchoolCheckBody that deletes results
    // when a session becomes a vision screening. An id added here but not there would have its
    // results deleted by that change of type.
    static const QList<int> ids = {11, 12, 129, 130, 131, 132, 147, 148};
    return ids;
}

QString healthCheckMenuHTML(int type) {
    VisionState& st = state();
    loadCheckSessions();
    // Without a current window the tree is skipped and the welcome page is still returned.
    if (frmWEB* w = currentWindow()) {
        w->clearTree();
        w->setSingleSel(false);
        w->addNode(nullptr, QStringLiteral("item1=3&iType=") + QString::number(type),
                   QStringLiteral("视力设置(是否用对数值)"), 4);
        w->addNode(nullptr, QStringLiteral("item1=1&iType=") + QString::number(type),
                   QStringLiteral("新加一次全园") + checkTypeName(type), 5);
        const QString pastKey = QStringLiteral("item1=2");
        QTreeWidgetItem* past = w->addNode(nullptr, pastKey, QStringLiteral("以往的全园") + checkTypeName(type), 1);
        if (st.hasCheckSessions) {
            w->setLineStyle(1);
            // i counts all sessions, not just those of this type, because the key must hold the
            // index in checkSessions. If sessions 0 and 2 match and 1 does not, the keys carry
            // item2=0 and item2=2.
            for (qsizetype i = 0; i < st.checkSessions.size(); ++i) {
                const checkSession& s = st.checkSessions[i];
                if (s.iType != type || s.id <= 0)
                    continue;
                const QString key = pastKey + QStringLiteral("&item2=") + QString::number(i);
                QTreeWidgetItem* node =
                    w->addNode(past, key, dayText(s.dCheckTime) + leftText(s.sInfo, 4), 1);
                // Repeated for each session added, so the parent is opened only once it has a
                // child, and the view ends at the last session listed.
                past->setExpanded(true);
                w->webTree->scrollToItem(node);
                if (st.hasClasses == 0)
                    continue;
                // Entry 0 of classCache is passed over; classes are counted from 1.
                for (qsizetype c = 1; c < st.classCache.size(); ++c) {
                    const classEntry& cls = st.classCache[c];
                    // Both ends count as present: a class created on 2023-09-01 and leaving on
                    // 2024-07-01 is listed for sessions on either of these days, but not for one
                    // on 2024-07-02.
                    if (cls.dCreateTime > s.dCheckTime || cls.dLeaveTime < s.dCheckTime)
                        continue;
                    // For session 3 and class 2 the key is "item1=2&item2=3&item3= 2", with a
                    // blank before the class index that code comparing or splitting keys has to
                    // expect. The class name is the one classAtDate gives for the session's date,
                    // not necessarily today's.
                    w->addNode(node, key + QStringLiteral("&item3= ") + QString::number(c),
                               classAtDate(cls, s.dCheckTime, todayDate).displayName, 2);
                }
            }
        } else {
            w->setLineStyle(0);
        }
        w->setSingleSel(true);
    }
    QString h = vision::htmlHead(QStringLiteral("提示"), 0, QString(), 90, QStringLiteral("#F7F7F7"), false, false);
    h += QStringLiteral("欢迎进入“健康体检”系统！如果您还没有看过录像教程，请先看下。<br>\r\n");
    h += QStringLiteral("<font size=4 color=#ff0000>应该</font><font size=4 color=#0000ff>先到[基本信息]->[班级管理]和[儿童管理]"
                        "中加好班级和儿童，然后班级儿童就会自动在体检中出现！</font><br>\r\n");
    h += QStringLiteral("<font size=4 color=#ff0000>[快速定位儿童]</font><font size=4 color=#0000ff>可根据儿童学号或者姓名快速"
                        "进入此儿童，进行体检信息登记和分析。</font><br>\r\n");
    h += QStringLiteral("<font size=4 color=#ff0000>双击班级可得到此班级的体检儿童列表，并可添加修改儿童体检信息！</font><br>\r\n");
    return h;
}

QString addSchoolCheckBodyHTML(int type) {
    try {
        return sessionPage(QStringLiteral("体检测评"), QStringLiteral("添加一次新的体检测评"), "addCheckBody",
                           QDate::currentDate(), type, QString(), nullptr);
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("addSchoolCheckBodyHTML()"), kModule);
        return QString();
    }
}

QString editSchoolCheckBodyHTML(int sessionIndex) {
    try {
        // The lookup is inside the try so that an index outside the list is reported and gives "".
        // s is a copy that lives until the page is built, which keeps the pointer to its id valid.
        const checkSession s = state().checkSessions(sessionIndex);
        return sessionPage(QStringLiteral("修改体检测评"),
                           QStringLiteral("修改【") + dayText(s.dCheckTime) + s.sInfo + QStringLiteral("】体检测试类型"),
                           "updateCheckBody", s.dCheckTime, s.iType, s.sInfo, &s.id);
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("editSchoolCheckBodyHTML()"), kModule);
        return QString();
    }
}

void addOrUpdateSchoolCheckBody(const QString& date, int type, const QString& remark, int& id) {
    VisionState& st = state();
    // The date is checked before anything is written. A refused date leaves the store, the tree
    // and id as they were.
    const QDate day = common::parseDateText(date.trimmed());
    if (!day.isValid()) {
        platform::ui::message(QStringLiteral("测量时间必须正确填写！") + platform::ui::notADateRefusal(date), platform::ui::Buttons::Ok,
                              QStringLiteral("提示"), platform::ui::Icon::Question);
        return;
    }
    try {
        // An id of 0 or less adds a session, a positive one updates that session.
        if (id <= 0) {
            int newId = 0;
            {
                // The session and its item list stand or fall together.
                LocalWrite t;
                st.lastSql = QStringLiteral("insert into checkBodyMainTab (dCheckTime,iType,sInfo) values (?,?,?)");
                st.localConnection.execute(st.lastSql, {dayText(day), type, remark});
                // The id of this insert, not the highest one: another program
                // on the file may have added a session meanwhile.
                st.lastSql = QStringLiteral("select last_insert_rowid() as id");
                st.dbRecordset.close();
                st.dbRecordset.open(st.lastSql, st.localConnection);
                // Read on the same connection and before any further insert, since the item rows
                // would replace the last row id.
                newId = common::toInt(st.dbRecordset.field(QStringLiteral("id")));
                st.dbRecordset.close();
                if (type == 4)
                    insertVisionItems(newId);
                t.commit();
            }
            // Set only after the commit, so a failed insert leaves the caller's id at 0 or less
            // and not at a session that was rolled back.
            id = newId;
            if (type == 4) {
                platform::ui::message(QStringLiteral("添加成功！左边“以往体检”下出现了刚加入的日期，点击日期就可以出现各个班级儿童，"
                                                     "可以登记儿童的体检信息和测算。"));
                st.pageHtml = tempPage(QStringLiteral("添加成功！左边菜单下出现了刚添加的日期，点击日期就可以出现各个班级儿童，"
                                                      "可以登记儿童的体检信息和测算。"));
            }
        } else {
            {
                LocalWrite t;
                // An update of an id that is gone changes no row and raises no error, so the row
                // is looked up first. This also yields the stored type, needed below to tell
                // whether the kind changes.
                st.lastSql = QStringLiteral("select dCheckTime,iType,sInfo from checkBodyMainTab where id=?");
                st.dbRecordset.close();
                st.dbRecordset.open(st.lastSql, st.localConnection, {id});
                if (st.dbRecordset.eof()) {
                    st.dbRecordset.close();
                    throw AppError(platform::errSubscript, QStringLiteral("addOrUpdateSchoolCheckBody"),
                                   QStringLiteral("这次体检已经不存在（可能已被删除）！"));
                }
                const int storedType = common::toInt(st.dbRecordset.field(QStringLiteral("iType")));
                st.dbRecordset.close();
                st.lastSql = QStringLiteral("update checkBodyMainTab set dCheckTime=? where id=?");
                st.localConnection.execute(st.lastSql, {dayText(day), id});
                // Going from type 2 to 4 gives the session the eight vision items and deletes its
                // results for other items. Going from 4 to another type changes iType alone, so
                // item list and results stay. With type 4 kept, only the item list is written
                // anew.
                if (storedType != type) {
                    if (type == 4) {
                        replaceVisionItems(id);
                        // The results a vision screening shows stay: its eight
                        // items and the overall advice.
                        st.lastSql = QStringLiteral(
                            "delete from checkBodyAllTab where iMainID=? and iSmallItemID not in "
                            "(11,12,129,130,131,132,147,148,9999)");
                        st.localConnection.execute(st.lastSql, {id});
                    }
                    st.lastSql = QStringLiteral("update checkBodyMainTab set iType=? where id=?");
                    st.localConnection.execute(st.lastSql, {type, id});
                } else if (type == 4) {
                    replaceVisionItems(id);
                }
                st.lastSql = QStringLiteral("update checkBodyMainTab set sInfo=? where id=?");
                st.localConnection.execute(st.lastSql, {remark, id});
                // Date, item list, type and remark are separate statements; up to this point an
                // exception drops them all.
                t.commit();
            }
            st.pageHtml = tempPage(QStringLiteral("修改成功"));
        }
        // Runs after the commit, so the reload reads the stored state, and the tree then shows
        // sessions of the type just saved.
        reloadAndRebuild(type);
        showInCurrentBrowser();
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("addOrUpdateSchoolCheckBody()"), kModule);
    }
}

void deleteSchoolCheckBody(int iMainID) {
    VisionState& st = state();
    try {
        if (platform::ui::message(QStringLiteral("删除后不能恢复，你确定要删除此次健康测试的所有记录吗？"),
                                  platform::ui::Buttons::YesNo, QStringLiteral("重要提示")) != platform::ui::Answer::Yes)
            return;
        // The type is taken from the loaded list before the delete, because after the reload the
        // session is no longer there to ask. An id missing from the list fails here, before
        // anything is deleted.
        const int type = st.checkSessions(findSessionIndex(iMainID)).iType;
        {
            LocalWrite t;
            // Results and item list go before the session row they refer to, so no step leaves
            // rows pointing at a deleted session.
            st.lastSql = QStringLiteral("delete from checkBodyAllTab where iMainID=?");
            st.localConnection.execute(st.lastSql, {iMainID});
            st.lastSql = QStringLiteral("delete from checkBodyMain_SmallItemTab where iMainID=?");
            st.localConnection.execute(st.lastSql, {iMainID});
            st.lastSql = QStringLiteral("delete from checkBodyMainTab where id=?");
            st.localConnection.execute(st.lastSql, {iMainID});
            t.commit();
        }
        reloadAndRebuild(type);
        st.pageHtml = tempPage(QStringLiteral("删除成功"));
        showInCurrentBrowser();
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("deleteSchoolCheckBody()"), kModule);
    }
}

QString printClassReports(int sessionIndex, int classIndex) {
    VisionState& st = state();
    const int sessionId = st.checkSessions(sessionIndex).id;
    const classEntry& cls = st.classCache(classIndex);
    // The session id must come first, as iMainID=? precedes the list of children in the statement.
    platform::Params params{sessionId};
    QStringList marks;
    // Children are counted from 1, and both bounds are needed in case childCount exceeds the
    // entries held. With childCount 3 and four entries, children 1 to 3 are taken, giving "?,?,?"
    // and four parameters in all.
    for (int i = 1; i <= cls.childCount && i < cls.children.size(); ++i) {
        params << cls.children[i].id;
        marks << QStringLiteral("?");
    }
    // A class without children leaves the list for "in (...)" empty, and there is nothing to
    // print.
    if (marks.isEmpty())
        return QString();
    // A child has one result row per item, so distinct is what keeps it to one report. Children
    // without any row for the session are left out.
    st.lastSql = QStringLiteral("select distinct iS_Id from checkBodyAllTab where iMainID=? and iS_Id in (") +
                 marks.join(u',') + QStringLiteral(") order by iS_Id");
    QList<int> ids;
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.localConnection, params);
    while (!st.dbRecordset.eof()) {
        ids << common::toInt(st.dbRecordset.field(QStringLiteral("iS_Id")));
        st.dbRecordset.moveNext();
    }
    // All ids are collected and the shared recordset is closed before other procedures are called,
    // so the loops below do not depend on it staying open.
    st.dbRecordset.close();
    // Copies of an earlier print still open in the word processor are
    // named in one window, and none of the class's reports is written: the
    // user closes them and prints again, rather than meeting one window per
    // child.
    QStringList targets;
    for (const int child : ids)
        targets << reportCopyPath(QString::number(child) + sharedReportCopy);
    common::refuseFilesInUse(targets, QStringLiteral("vistrel"));
    // Every child's own copy first, then all opened: a desktop without a
    // word processor is told so once for the class, not once per child.
    QStringList copies;
    for (const int child : ids) {
        QString copy;
        // The report writer hands back the path of its copy through the last argument. A child for
        // whom it gives none is left out of the files opened.
        callProcedure(QStringLiteral("writeStudentReport_sl"), {sessionIndex, child, -1}, &copy);
        if (!copy.isEmpty())
            copies << copy;
    }
    // Reached with an empty list too, when no child of the class has results.
    callProcedure(QStringLiteral("openVisionReports"), {copies});
    return QString();
}

// Arguments are taken by position, and a missing one reads as 0 or an empty string. The functions
// that return no page answer with an empty string.
void registerHealth() {
    ProcedureRegistry& p = state().procedures;
    p.add(QStringLiteral("healthCheckMenuHTML"),
          [](const QVariantList& a) { return healthCheckMenuHTML(a.value(0).toInt()); });
    p.add(QStringLiteral("addSchoolCheckBodyHTML"),
          [](const QVariantList& a) { return addSchoolCheckBodyHTML(a.value(0).toInt()); });
    p.add(QStringLiteral("editSchoolCheckBodyHTML"),
          [](const QVariantList& a) { return editSchoolCheckBodyHTML(a.value(0).toInt()); });
    p.add(QStringLiteral("addOrUpdateSchoolCheckBody"), [](const QVariantList& a) {
        // A missing or non-numeric id becomes 0 and so stores a new session. The new id is written
        // to this local variable and does not reach the caller by name.
        int id = a.value(3).toInt();
        addOrUpdateSchoolCheckBody(a.value(0).toString(), a.value(1).toInt(), a.value(2).toString(), id);
        return QString();
    });
    p.add(QStringLiteral("deleteSchoolCheckBody"), [](const QVariantList& a) {
        deleteSchoolCheckBody(a.value(0).toInt());
        return QString();
    });
}

}  // namespace vision
