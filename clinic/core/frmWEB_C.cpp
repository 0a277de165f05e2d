#include "clinic/core/frmWEB_C.h"

#include "clinic/core/frmWEB.h"
#include "clinic/core/pages.h"
#include "clinic/core/state.h"
#include "common/clsForward.h"
#include "platform/base/apperror.h"
#include "platform/browser/browser.h"
#include "platform/ui/ui.h"

#include <QPushButton>

namespace clinic {

namespace {
bool eq(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }
}  // namespace

frmWEB_C::frmWEB_C(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmWEB_C"));
    setWindowTitle(QStringLiteral("窗体"));
    resize(twipsToPx(12495), twipsToPx(10950));
    cmdPrint = new QPushButton(QStringLiteral("打  印"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setGeometry(twipsToPx(240), 0, twipsToPx(1095), twipsToPx(375));
    cmdPrint->setAutoDefault(false);
    WebEdit = new platform::Browser(this);
    WebEdit->setObjectName(QStringLiteral("WebEdit"));
    WebEdit->setGeometry(twipsToPx(120), twipsToPx(480), twipsToPx(12285), twipsToPx(11535));
    connect(cmdPrint, &QPushButton::clicked, this, [this] { webPrint(1); });
    connect(WebEdit, &platform::Browser::documentComplete, this, &frmWEB_C::onDocumentComplete);
    connect(WebEdit, &platform::Browser::clicked, this, &frmWEB_C::onClicked, Qt::QueuedConnection);
}

void frmWEB_C::showReport(const QString& html, QWidget* parent) {
    if (html.isEmpty())
        return;
    frmWEB_C w(parent);
    state().pageHtml = html;
    showPage(w.WebEdit);
    platform::ui::execDialog(w);
}

void frmWEB_C::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    const int h = pxToTwips(height()) - 500, wd = pxToTwips(width()) - 400;
    WebEdit->resize(std::max(1, twipsToPx(wd)), std::max(1, twipsToPx(h)));
}

void frmWEB_C::webPrint(int mode) {
    if (mode != 1)
        return;
    if (!WebEdit->printPreview())
        platform::ui::message(
            QStringLiteral("无法打印预览！请将您的电脑升级到winXP或以上，或将您的IE浏览器升级到IE6.0。"));
}

void frmWEB_C::onDocumentComplete() {
    bindPageElements(WebEdit, this, "Some_Procedure_c", forwarders_, boundIds_);
}

void frmWEB_C::onClicked(const platform::PageClick& click) {
    if (dispatching_)
        return;
    for (auto* f : forwarders_)
        if (f->elementId() == click.id) {
            lastClick_ = click;
            dispatching_ = true;
            f->My_Default_Method();
            dispatching_ = false;
            return;
        }
}

void frmWEB_C::Some_Procedure_c(const QString& clickObjectID) {
    AppState& st = state();
    try {
        const common::ParamPairs pairs = collectClickParams(lastClick_, clickObjectID);
        const QString action = common::getParam(pairs, QStringLiteral("action"), true);
        const QString fieldName = common::getParam(pairs, QStringLiteral("fieldName"), true);
        frmWEB* current = st.webForms.value(st.currentWebIndex);
        if (eq(action, "selUser")) {
            if (!fieldName.isEmpty()) {
                if (!current ||
                    !current->WebEdit->setElementValue(fieldName, common::getParam(pairs, QStringLiteral("username"), true)))
                    return;
            }
            accept();
        } else if (eq(action, "selYPSNO")) {
            if (!fieldName.isEmpty()) {
                const QString sNo = common::getParam(pairs, QStringLiteral("sNo"), true);
                if (!current || !current->WebEdit->setElementValue(QStringLiteral("sNo"), sNo))
                    return;
                st.lastSql = QStringLiteral(
                    "select sNo,sName,sCompany from jk_ypgl where sNo=? group by sNo order by sNo asc");
                st.dbRecordset.close();
                st.dbRecordset.open(st.lastSql, st.dbConnection, {sNo});
                if (!st.dbRecordset.eof()) {
                    current->WebEdit->setElementValue(QStringLiteral("sName"),
                                                      st.dbRecordset.field(QStringLiteral("sName")).toString());
                    current->WebEdit->setElementValue(QStringLiteral("sCompany"),
                                                      st.dbRecordset.field(QStringLiteral("sCompany")).toString());
                }
                st.dbRecordset.close();
            }
            accept();
        }
    } catch (const platform::AppError&) {
        // the action ends where it failed; the window stays open
        st.dbRecordset.close();
    }
}

}  // namespace clinic
