#include "nutrition/core/frmSJ.h"

#include "nutrition/core/modWeb.h"
#include "nutrition/core/state.h"
#include "platform/browser/browser.h"
#include "platform/settings/appfolder.h"
#include "platform/ui/ui.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QVBoxLayout>

namespace nutrition {

namespace {
// Window places are given in twips; 15 twips make a pixel at 96 dpi.
int px(int twips) { return twips / 15; }
}  // namespace

QString helpText() {
    return QStringLiteral(
        "首先选择儿童。膳食调查：分析儿童进餐是否营养合理。营养指导：根据儿童体检数据，自动生成指导食谱。");
}

frmSJ::frmSJ(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmSJ"));
    // The product name is the installation's to choose.
    setWindowTitle(platform::programSetting(QStringLiteral("nutrane/caption"), QStringLiteral("儿童膳食营养指导")));
    resize(px(15600), px(8000));
    frameP = new QGroupBox(QStringLiteral("报表"), this);
    frameP->setObjectName(QStringLiteral("frameP"));
    frameP->setGeometry(px(4860), px(360), px(10575), px(7215));
    WebEdit = new platform::Browser(frameP);
    WebEdit->setObjectName(QStringLiteral("WebEdit"));
    auto* layout = new QVBoxLayout(frameP);
    layout->addWidget(WebEdit);
}

void frmSJ::Form_Load() {
    AppState& st = state();
    st.pageHtml = helpText();
    showPage(WebEdit);
}

void frmSJ::Form_QueryUnload() { platform::ui::endProgram(); }

void frmSJ::closeEvent(QCloseEvent* e) {
    e->ignore();
    Form_QueryUnload();
}

}  // namespace nutrition
