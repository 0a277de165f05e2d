#include "common/errors.h"
#include "common/html.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/settings/appfolder.h"
#include "platform/ui/ui.h"
#include "vision/core/frmMain.h"
#include "vision/core/frmWEB.h"
#include "vision/core/pages.h"
#include "vision/core/localchange.h"
#include "vision/core/state.h"
#include "vision/roster/roster.h"

#include <QLabel>
#include <QMetaObject>
#include <QPointer>

namespace vision {

using platform::AppError;

namespace {

const QString kModule = QStringLiteral("mod_xx");

QString input(const char* name, const QString& value, const char* type = "text") {
    const QString n = QLatin1String(name);
    return common::htmlInput(QLatin1String(type), n, n + QStringLiteral("ID"), value, 16,
                             QLatin1String(type) == QLatin1String("hidden") ? 16 : 50, false, QString());
}

// Inserts the parameter row, or updates it when the file holds one. The
// statements run with the key bound; lastSql, which the error window shows,
// has the key written in its place so that a failure names the row.
void storeParam(const QString& key, const QString& value) {
    VisionState& st = state();
    const QString shownKey = QLatin1Char('\'') + key + QLatin1Char('\'');
    const QString select = QStringLiteral("select * from   appParamTab  where sParam=");
    st.lastSql = select + shownKey;
    st.dbRecordset.close();
    st.dbRecordset.open(select + QLatin1Char('?'), st.localConnection, {key});
    const bool found = !st.dbRecordset.eof();
    st.dbRecordset.close();
    const QString store = found ? QStringLiteral("update appParamTab set sParamValue=? where sParam=")
                                : QStringLiteral("insert into appParamTab (sParamValue,sParam) values (?,");
    const QString end = found ? QString() : QStringLiteral(")");
    st.lastSql = store + shownKey + end;
    st.localConnection.execute(store + QLatin1Char('?') + end, {value, key});
}

QString shortTitle() {
    const QString v = platform::programSetting(QStringLiteral("vistrel/shortTitle"));
    return v.isEmpty() ? QStringLiteral("幼儿园儿童视力筛查") : v;
}

}  // namespace

QString editSchoolHTML() {
    const VisionState& st = state();
    try {
        QString h = vision::htmlHead(QStringLiteral("幼儿园基本信息辑"), 0, QString(), 90, QStringLiteral("#ffffff"), false,
                             false);
        h += common::htmlBlockBegin(QStringLiteral("修改幼儿园基本信息辑"), QStringLiteral("editSchool"));
        const common::HtmlFields fields = {
            {QStringLiteral("幼儿园名称"), input("sSchoolName", st.schoolName)},
            {QStringLiteral("省份"), input("sSheng", st.provinceName)},
            {QStringLiteral("城市"), input("sShi", st.cityName)},
            {QStringLiteral("HIDDEN"), input("action", QStringLiteral("updateSchool"), "hidden")},
        };
        h += common::htmlForm(common::actionFormDef(QStringLiteral("editSchool")), fields, 20, 1);
        h += common::htmlBlockEnd();
        return h;
    } catch (const AppError& e) {
        platform::ui::message(QStringLiteral("错误：") + e.description());
        return QString();
    }
}

void updateSchool_T() {
    VisionState& st = state();
    try {
        const common::ParamPairs pairs = st.webFormParams.value(st.currentWebIndex).params;
        const QString name = common::getParam(pairs, QStringLiteral("sSchoolName"), true);
        if (name.isEmpty()) {
            platform::ui::message(QStringLiteral("幼儿园名称不可为空！"), platform::ui::Buttons::Ok,
                                  QStringLiteral("提示"), platform::ui::Icon::Question);
            return;
        }
        const QString sheng = common::getParam(pairs, QStringLiteral("sSheng"), true);
        const QString shi = common::getParam(pairs, QStringLiteral("sShi"), true);
        {
            // The name row is written like the other two: a file without one
            // would otherwise forget the name at the next start although the
            // store said it succeeded. All three stand or none.
            LocalWrite t;
            storeParam(QStringLiteral("schoolName"), name);
            storeParam(QStringLiteral("sSheng"), sheng);
            storeParam(QStringLiteral("sShi"), shi);
            t.commit();
        }
        st.schoolName = name;
        st.provinceName = sheng;
        st.cityName = shi;
        if (frmMain* m = startWindowIfAny()) {
            m->labAppName->setText(name + shortTitle());
            m->labAppName->adjustSize();
            m->labAppName->move((m->width() - m->labAppName->width()) / 2, m->labAppName->y());
        }
        platform::ui::message(QStringLiteral("更新成功！"));
        // Closed once the dispatch of the click that got here has returned:
        // the window is still on the call stack.
        if (QPointer<frmWEB> w = st.webForms.value(st.currentWebIndex))
            QMetaObject::invokeMethod(
                w.data(), [w] { if (w) w->closeByRegistry(); }, Qt::QueuedConnection);
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("updateSchool_T()"), kModule);
    }
}

}  // namespace vision
