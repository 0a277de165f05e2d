// The dispatch tables of vistrel's page window: what a double-click on a
// tree node, a session's menu and a click on a page's button or link call,
// by the window's key. Every call goes by its procedure's name through the
// program's registry (callProcedure): the modules that own the procedures
// register them, and a name nobody registered does nothing.
#include "common/errors.h"
#include "common/pages.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/ui/ui.h"
#include "vision/core/classcache.h"
#include "vision/core/frmWEB.h"
#include "vision/core/pages.h"
#include "vision/core/state.h"

#include <QMenu>
#include <QTreeWidget>

namespace vision {

using common::ParamPairs;
using platform::AppError;

namespace {

bool eq(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

QString first(const ParamPairs& pairs, const char* name) {
    return pairs.isEmpty() ? QString() : common::getParam(pairs, QLatin1String(name), true);
}

QString call(const char* name, const QVariantList& args = {}) {
    QString page;
    callProcedure(QLatin1String(name), args, &page);
    return page;
}

// The dispatchers had no handler of their own: a failure that the called
// procedure did not catch is told, and the window stays usable.
void reportUncaught(const AppError& e, const char* procedure) {
    common::reportError(e, QString::fromLatin1(procedure), QStringLiteral("frmWEB"), false);
}

const char* const kPastSessionsHint =
    "点击“以往的全园体检测评”，其下可以出现以往的各次体检菜单。在各次体检上点击鼠标右键，可出现统计菜单。";

}  // namespace

void frmWEB::webTree_DblClick() {
    // A double-click while a message box is open or a long operation (an
    // import) runs is dropped, as a page click is.
    if (webTree->topLevelItemCount() == 0 || !webTree->currentItem() || platform::ui::insideModal())
        return;
    try {
        const ParamPairs node = common::parseQueryString(webTree->currentItem()->data(0, Qt::UserRole).toString());
        VisionState& st = state();
        // The stored parameters start again with every double-click.
        if (st.currentWebIndex > 0 && st.currentWebIndex < st.webFormParams.size())
            st.webFormParams[st.currentWebIndex].params = ParamPairs{common::paramPair{}};
        showResult(dispatchTree(first(node, "item1"), first(node, "item2"), first(node, "item3"),
                                first(node, "item4")));
    } catch (const AppError& e) {
        reportUncaught(e, "webTree_DblClick()");
    }
}

QString frmWEB::dispatchTree(const QString& item1, const QString& item2, const QString& item3,
                             const QString& item4) {
    using common::toInt;
    const QString key = windowKey();
    if (eq(key, "class")) {
        if (eq(item1, "2"))
            return call("addClasHTML");
        if (eq(item1, "1"))
            return call("allClassHTML");
    } else if (eq(key, "student")) {
        if (!item2.isEmpty() && item3.isEmpty())
            return call("listStudentHTML", {toInt(item2)});
        if (!item2.isEmpty() && !item3.isEmpty()) {
            if (eq(item3, "add"))
                return call("addStudent", {toInt(item2)});
            if (eq(item3, "daoru")) {
                // The import reads both workbook formats. It runs also after a
                // cancelled dialog, with no path.
                const QString path =
                    selectFile(QString(), QStringLiteral("Excel文件(*.xls *.xlsx)|*.xls;*.xlsx"));
                return call("importStudentsFromExcel", {path, findClassIndex(toInt(item2))});
            }
            if (eq(item3, "daochu")) {
                call("exportStudentsToExcel", {findClassIndex(toInt(item2))});
                return QString();
            }
        }
    } else if (eq(key, "health")) {
        if (eq(item1, "3"))
            return call("editiSLModel");
        if (eq(item1, "1") && item2.isEmpty() && item3.isEmpty() && item4.isEmpty())
            return call("addSchoolCheckBodyHTML", {4});  // vision screening, whatever iType the key says
        if (eq(item1, "2") && item2.isEmpty())
            return QString::fromUtf8(kPastSessionsHint);
        if (!item1.isEmpty() && !item2.isEmpty() && item3.isEmpty() && item4.isEmpty())
            return call("editSchoolCheckBodyHTML", {toInt(item2)});
        if (!item1.isEmpty() && !item2.isEmpty() && !item3.isEmpty() && item4.isEmpty() &&
            item3.trimmed() != QLatin1String("-1")) {
            call("frmTJGrid", {toInt(item2), toInt(item3)});
            return QString();
        }
    }
    return QString();
}

void frmWEB::webTree_NodeClick(QTreeWidgetItem* node) {
    if (!node || !eq(windowKey(), "health") || platform::ui::insideModal())
        return;
    const ParamPairs pairs = common::parseQueryString(node->data(0, Qt::UserRole).toString());
    const QString item1 = first(pairs, "item1"), item2 = first(pairs, "item2"), item3 = first(pairs, "item3");
    if (!eq(item1, "2") || item2.isEmpty() || !item3.isEmpty())
        return;
    tj_statTag = item2;
    tj_stat->popup(QCursor::pos());
}

void frmWEB::tj_tree_action(int code) {
    VisionState& st = state();
    try {
        const int index = common::toInt(tj_statTag);
        QString page;
        switch (code) {
        case 5:
            page = call("editSchoolCheckBodyHTML", {index});
            break;
        case 6:
            call("deleteSchoolCheckBody", {st.checkSessions(index).id});
            break;
        case 60:
            page = call("sl_qg_stat", {index});
            break;
        case 61:
            page = call("sl_stat_html", {index});
            break;
        default:
            break;
        }
        showInCurrentWindow(page);
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("tj_tree_action()"), QStringLiteral("frmWEB"));
    }
}

void frmWEB::Some_Procedure(const QString& clickObjectID) {
    VisionState& st = state();
    try {
        const ParamPairs pairs = common::collectClickParams(lastClick_, clickObjectID);
        // A click that carries no pairs (a link without a value) has no
        // action: it ends here and the stored parameters stay.
        if (pairs.isEmpty())
            return;
        if (st.currentWebIndex > 0 && st.currentWebIndex < st.webFormParams.size())
            common::mergeParams(st.webFormParams[st.currentWebIndex].params, pairs);
        showResult(dispatchAction(first(pairs, "action"), pairs));
    } catch (const AppError& e) {
        reportUncaught(e, "Some_Procedure()");
    }
}

QString frmWEB::dispatchAction(const QString& action, const ParamPairs& pairs) {
    using common::toInt;
    auto text = [&](const char* name) { return QVariant(first(pairs, name)); };
    auto number = [&](const char* name) { return QVariant(toInt(first(pairs, name))); };
    const QString key = windowKey();
    if (eq(key, "school")) {
        if (eq(action, "updateSchool"))
            call("updateSchool_T");  // it reads the stored parameters
    } else if (eq(key, "class")) {
        if (eq(action, "classEdit"))
            return call("editClasHTML", {number("id")});
        if (eq(action, "classDelete"))
            call("deleteClass", {number("id")});
        else if (eq(action, "addClass") || eq(action, "updateClass"))
            call("addOrUpdateClas", {text("sClassID"), text("dCreateTime"), text("dLeaveTime"), text("iSequence"),
                                     number("iStartClass"), text("sTeacher"), number("iXN"),
                                     eq(action, "addClass") ? QVariant(-1) : number("id")});
    } else if (eq(key, "student")) {
        if (eq(action, "studentEdit"))
            return call("editStudent", {common::strictInt(first(pairs, "id"), QStringLiteral("Some_Procedure"))});
        if (eq(action, "studentDelete"))
            call("deleteStudent", {common::strictInt(first(pairs, "id"), QStringLiteral("Some_Procedure"))});
        else if (eq(action, "addStudent") || eq(action, "updateStudent"))
            call("addOrUpdateStudent", {QVariant::fromValue(pairs)});
    } else if (eq(key, "health")) {
        if (eq(action, "addCheckBody") || eq(action, "updateCheckBody"))
            call("addOrUpdateSchoolCheckBody", {text("dCheckTime"), number("iType"), text("sInfo"),
                                                eq(action, "addCheckBody") ? QVariant(-1) : number("id")});
        else if (eq(action, "updateSLModel"))
            call("updateSLModel", {number("iSLModel")});
    }
    return QString();
}

}  // namespace vision
