/*
 * Builds the HTML settings forms and carries out their submits. A form holds the current value and
 * a hidden action field with the name of an update procedure; registerSettingsPages ties those
 * names to the functions. An update goes through runUpdate, which has storeParam write the
 * appParamTab row and then runs the caller's step that shows the result. The queries share the one
 * recordset in state(), so it is closed before each open.
 */
#include "clinic/catalogue/settingspages.h"

#include "clinic/core/pages.h"
#include "clinic/core/state.h"
#include "common/errors.h"
#include "common/html.h"
#include "platform/base/apperror.h"
#include "platform/ui/ui.h"

namespace clinic {

using common::HtmlField;
using common::HtmlFields;
using common::HtmlOptions;
using platform::AppError;

namespace {

const QString kModule = QStringLiteral("modSheZhi");

QString pageHead(const QString& title) {
    return common::htmlHead(title, false, QString(), 90, QStringLiteral("#ffffff"), false, false);
}

// The form name is sent as the action, so it must equal a name added in registerSettingsPages;
// renaming one side alone leaves the form without its procedure.
HtmlField hiddenAction(const QString& formName) {
    return {QStringLiteral("HIDDEN"),
            common::htmlInput(QStringLiteral("hidden"), QStringLiteral("action"), QStringLiteral("actionID"),
                              formName, 0, 0, false, QString())};
}

QString settingsForm(const QString& formName, const HtmlFields& rows) {
    HtmlFields fields = rows;
    fields << hiddenAction(formName);
    return common::htmlForm(common::actionFormDef(formName), fields, 20, 1);
}

// Stores the value as the row's text. An existing row is updated, a missing
// one inserted; an insert that stores nothing is an error, so success is never
// reported for a value that is not in the table.
void storeParam(const QString& name, const QString& value) {
    AppState& st = state();
    st.lastSql = QStringLiteral("select count(*) as iCount from appParamTab where sParamName=?");
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.dbConnection, {name});
    // The query gives one row even when no parameter matches, so the count decides and not eof: 0
    // leads to the insert, 1 or more to the update.
    const bool exists = !st.dbRecordset.eof() && st.dbRecordset.field(QStringLiteral("iCount")).toVariant().toLongLong() > 0;
    st.dbRecordset.close();
    if (exists) {
        st.lastSql = QStringLiteral("update appParamTab set sParamValue=? where sParamName=?");
        // MySQL can report 0 changed rows when the new value equals the old one, so the row count
        // of an update does not show whether it failed.
        st.dbConnection.execute(st.lastSql, {value, name});
    } else {
        st.lastSql = QStringLiteral("insert into appParamTab (sParamName, sParamValue) values (?, ?)");
        if (st.dbConnection.execute(st.lastSql, {name, value}) < 1)
            throw AppError(-1, QStringLiteral("storeParam"), QStringLiteral("参数 %1 未能保存。").arg(name));
    }
}

void showResultPage() { showInCurrentWindow(QStringLiteral("更新成功！")); }

// Runs one update: store, then the mirror and the result; a failure is
// reported and changes neither.
template <typename After>
void runUpdate(const char* proc, const QString& row, const QString& value, After&& after) {
    try {
        storeParam(row, value);
    } catch (const AppError& e) {
        common::reportError(e, QLatin1String(proc), kModule);
        return;
    }
    // Runs outside the try block, so an error while showing the result is not reported as a failed
    // store: by now the row is written.
    after();
}

}  // namespace

QString editHistolName() {
    const QString form = QStringLiteral("updateHistolName");
    // The name comes from state() without a query; updateHistolName sets that copy only after the
    // row is stored, which keeps the two in step.
    return pageHead(QStringLiteral("设置医院名称")) +
           common::htmlBlockBegin(QStringLiteral("设置医院名称"), form) +
           settingsForm(form, {{QStringLiteral("医院名称"),
                                common::htmlInput(QStringLiteral("text"), QStringLiteral("sHistolName"),
                                                  QStringLiteral("sHistolNameID"), state().hospitalName, 16, 50,
                                                  false, QString())}}) +
           common::htmlBlockEnd() + common::htmlTail();
}

void updateHistolName(const QString& sParamValue) {
    // The lambda captures by reference, which holds because runUpdate calls it before returning;
    // keeping it for later would need copies.
    runUpdate("updateHistolName()", QStringLiteral("sHistolName"), sParamValue, [&] {
        state().hospitalName = sParamValue;
        showResultPage();
    });
}

QString editiWHModel() {
    const AppState& st = state();
    // The keys are the whModel numbers as text, to match QString::number below: 3 becomes "3", the
    // 2006 WHO standard.
    const HtmlOptions wh = {{"1", QStringLiteral("WHO标准(旧2006年前)")},
                            {"2", QStringLiteral("中国标准(旧2005年前)")},
                            {"3", QStringLiteral("WHO标准(新2006年)")},
                            {"4", QStringLiteral("中国标准(新2005年城市)")},
                            {"5", QStringLiteral("中国标准(新2005年郊区)")}};
    const HtmlOptions yy = {{"1", QStringLiteral("标准一")}, {"2", QStringLiteral("标准二")}};
    // Fixed markup that goes into the page unescaped. It is only displayed, so changing a limit in
    // this text changes no calculation.
    const QString explanation = QStringLiteral(
        "<div align='left'>"
        "<b>标准一： </b><br>"
        "&nbsp;&nbsp;营养不良：年龄/体重评价下<br>"
        "&nbsp;&nbsp;生长迟缓：年龄/身高评价下<br>"
        "&nbsp;&nbsp;消瘦：体重/身高评价下"
        "<br><b>标准二：</b><br>"
        "&nbsp;&nbsp;营养不良：体重比年龄体重中位数低15%；<br>"
        "&nbsp;&nbsp;生长迟缓：身高等级为下者<br>"
        "<br><br>"
        "以上两种都包含的判断肥胖儿的方式：<br>"
        "&nbsp;&nbsp;当年龄／体重等级为上或中上，或者年龄/体重 等级比 年龄/身高 等级大两个以上的，需要判断肥胖儿：<br>"
        "&nbsp;&nbsp;&nbsp;&nbsp;体重等级比中位数的比较值：<br>"
        "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;0.15～0.2之间：肥胖倾向．不归并到肥胖儿管理中<br>"
        "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;0.2～0.3之间：轻度肥胖．会归并到肥胖儿管理中<br>"
        "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;0.3～0.5之间：肥胖．会归并到肥胖儿管理中<br>"
        "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;>0.5：重度肥胖．会归并到肥胖儿管理中<br></div>");
    const QString whForm = QStringLiteral("updateiWHModel");
    const QString yyForm = QStringLiteral("updateiYingYangModel");
    // Two forms on one page, each with its own action: sending one stores only its own row, and a
    // choice changed in the other is not sent with it.
    return pageHead(QStringLiteral("设置体格标准")) +
           common::htmlBlockBegin(QStringLiteral("设置要使用的体格标准"), whForm) +
           settingsForm(whForm, {{QStringLiteral("要使用的体格标准"),
                                  common::htmlSelect(QStringLiteral("iWHModel"), wh, QString::number(st.whModel),
                                                     QString())}}) +
           common::htmlBlockEnd() +
           common::htmlBlockBegin(QStringLiteral("营养不良计算方法"), yyForm) +
           settingsForm(yyForm, {{QStringLiteral("营养不良的计算标准"),
                                  common::htmlSelect(QStringLiteral("iYingYangModel"), yy,
                                                     QString::number(st.yingYangModel), QString())}}) +
           explanation + common::htmlBlockEnd() + common::htmlTail();
}

void updateiWHModel(int value) {
    // The row is named iWeightHeight although the form field is iWHModel. Under another name the
    // update would insert a second row and leave the old one behind.
    runUpdate("updateiWHModel()", QStringLiteral("iWeightHeight"), QString::number(value), [&] {
        state().whModel = value;
        showResultPage();
    });
}

void updateiYingYangModel(int value) {
    runUpdate("updateiYingYangModel()", QStringLiteral("iYingYangModel"), QString::number(value), [&] {
        state().yingYangModel = value;
        showResultPage();
    });
}

QString editiSLModel() {
    const QString form = QStringLiteral("updateSLModel");
    // Counting starts at 0 here, unlike the two lists of editiWHModel: 0 is the logarithmic
    // notation, 1 the other.
    const HtmlOptions sl = {{"0", QStringLiteral("对数值，如4.5,5.0")}, {"1", QStringLiteral("非对数值，如1.0,1.5")}};
    return pageHead(QStringLiteral("设置视力标准")) +
           common::htmlBlockBegin(QStringLiteral("设置视力标准"), form) +
           settingsForm(form, {{QStringLiteral("视力标准"),
                                common::htmlSelect(QStringLiteral("iSLModel"), sl,
                                                   QString::number(state().slModel), QString())}}) +
           common::htmlBlockEnd() + common::htmlTail();
}

void updateSLModel(int value) {
    runUpdate("updateSLModel()", QStringLiteral("iSLModel"), QString::number(value), [&] {
        state().slModel = value;
        showResultPage();
    });
}

QString editTJReportInfo() {
    AppState& st = state();
    QString remark;
    try {
        // The remark has no copy in state(), so it is read each time the page is built; a missing
        // row leaves the text box empty.
        st.lastSql = QStringLiteral("select sParamValue from appParamTab where sParamName=?");
        st.dbRecordset.close();
        st.dbRecordset.open(st.lastSql, st.dbConnection, {QStringLiteral("TJReportInfo")});
        if (!st.dbRecordset.eof())
            remark = st.dbRecordset.field(QStringLiteral("sParamValue")).toString();
        st.dbRecordset.close();
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("editTJReportInfo()"), kModule);
        // A failed query gives an empty string instead of a page, so no form with a blank remark
        // is offered that could overwrite the stored one.
        return QString();
    }
    const QString form = QStringLiteral("updateTJReportInfo");
    // The remark is the user's own text: escaped so that a "</textarea>" or an
    // "&" in it comes back from the page as typed.
    const QString area = QStringLiteral("<textarea cols=50 rows=5 name=TJReportInfo id=TJReportInfoID>") +
                         common::htmlEscape(remark) + QStringLiteral("</textarea>");
    return pageHead(QStringLiteral("设置体检报告备注内容")) +
           common::htmlBlockBegin(QStringLiteral("设置体检报告备注内容"), form) +
           settingsForm(form, {{QStringLiteral("备注"), area}}) +
           QStringLiteral("此备注会显示在儿童体检报告中。<br>") + common::htmlBlockEnd();
}

void updateTJReportInfo(const QString& sParamValue) {
    runUpdate("updateTJReportInfo()", QStringLiteral("TJReportInfo"), sParamValue,
              [] { platform::ui::message(QStringLiteral("更新成功！")); });
}

void registerSettingsPages() {
    // Builders hand their page back to the caller; the update entries return an empty string,
    // since the updates show their own result or error.
    auto& p = state().pageProcedures;
    p.add(QStringLiteral("editHistolName"), [](const QVariantList&) { return editHistolName(); });
    p.add(QStringLiteral("updateHistolName"), [](const QVariantList& a) {
        // On an empty argument list value(0) gives an invalid QVariant, which converts to an empty
        // string here and to 0 in the toInt calls below.
        updateHistolName(a.value(0).toString());
        return QString();
    });
    p.add(QStringLiteral("editiWHModel"), [](const QVariantList&) { return editiWHModel(); });
    p.add(QStringLiteral("updateiWHModel"), [](const QVariantList& a) {
        updateiWHModel(a.value(0).toInt());
        return QString();
    });
    // No builder is paired with this one: its form is the second block of the editiWHModel page.
    p.add(QStringLiteral("updateiYingYangModel"), [](const QVariantList& a) {
        updateiYingYangModel(a.value(0).toInt());
        return QString();
    });
    p.add(QStringLiteral("editiSLModel"), [](const QVariantList&) { return editiSLModel(); });
    p.add(QStringLiteral("updateSLModel"), [](const QVariantList& a) {
        updateSLModel(a.value(0).toInt());
        return QString();
    });
    p.add(QStringLiteral("editTJReportInfo"), [](const QVariantList&) { return editTJReportInfo(); });
    p.add(QStringLiteral("updateTJReportInfo"), [](const QVariantList& a) {
        updateTJReportInfo(a.value(0).toString());
        return QString();
    });
}

}  // namespace clinic
