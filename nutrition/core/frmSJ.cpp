#include "nutrition/core/frmSJ.h"

#include "nutrition/core/checktab.h"
#include "nutrition/core/errors.h"
#include "nutrition/core/frmH.h"
#include "nutrition/core/modPub.h"
#include "nutrition/core/modWeb.h"
#include "nutrition/core/state.h"
#include "platform/base/apperror.h"
#include "platform/browser/browser.h"
#include "common/storednumbers.h"
#include "common/numberentry.h"
#include "common/pages.h"
#include "common/openfile.h"
#include "common/pictures.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/entryrule.h"
#include "platform/settings/appfolder.h"
#include "platform/settings/settings.h"
#include "platform/ui/ui.h"

#include <functional>
#include <limits>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <tuple>

namespace nutrition {

namespace {

const QString app = QStringLiteral("tolvan");
const QString mcv = QStringLiteral("mcv");

// Window places are given in twips; 15 twips make a pixel at 96 dpi.
int px(int twips) { return twips / 15; }
int twips(int pixels) { return pixels * 15; }

void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(px(left), px(top), px(width), px(height));
}

// A tab strip whose tabs are no higher than the row designed for them, so
// that the frames below, which begin where the row ends, lie over no part
// of a tab. The forms' font fits in that height.
class RowTabBar : public QTabBar {
public:
    RowTabBar(int height, QWidget* parent) : QTabBar(parent), height_(height) {}

protected:
    QSize tabSizeHint(int index) const override { return capped(QTabBar::tabSizeHint(index)); }
    QSize minimumTabSizeHint(int index) const override { return capped(QTabBar::minimumTabSizeHint(index)); }

private:
    QSize capped(QSize s) const { return {s.width(), std::min(s.height(), height_)}; }
    int height_;
};

QLabel* label(const QString& text, QWidget* parent, int left, int top, int width = 900) {
    auto* l = new QLabel(text, parent);
    place(l, left, top, width, 255);
    return l;
}

QLineEdit* lineEdit(const char* name, QWidget* parent, int left, int top, int width, int height = 300) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    place(e, left, top, width, height);
    return e;
}

QPushButton* button(const QString& text, const char* name, QWidget* parent, int left, int top, int width,
                    int height = 375) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    place(b, left, top, width, height);
    return b;
}

QComboBox* comboBox(const char* name, QWidget* parent, int left, int top, int width, bool editable) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    place(c, left, top, width, 300);
    return c;
}

QDateEdit* dateEdit(const char* name, QWidget* parent, int left, int top, int width) {
    auto* d = new platform::ui::DatePicker(parent);
    d->setObjectName(QString::fromLatin1(name));
    place(d, left, top, width, 300);
    return d;
}

// Light blue; a locked box keeps black text, which is read, only not edited.
void lightBlue(QLineEdit* e) { e->setStyleSheet(QStringLiteral("background-color: rgb(192, 192, 255); color: black;")); }

bool sameName(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// The place of an export's copy, the same name for every kind of report.
QString exportCopyPath(const QString& fileName) {
    return platform::appFolder() + QStringLiteral("/appWeb/excel/temp/") + fileName;
}

}  // namespace

QString helpText() {
    return QStringLiteral(
        "首先选择儿童。膳食调查：分析儿童进餐是否营养合理。营养指导：根据儿童体检数据，自动生成指导食谱。");
}

QString storedReportPage(const QString& web) {
    return htmlHead(QStringLiteral("儿童膳食指导"), QString(), 90, QStringLiteral("#ffffff"), false, false, true) +
           web + htmlTail();
}

QString programCaption() {
    return platform::programSetting(QStringLiteral("nutrane/caption"), QStringLiteral("儿童膳食营养指导"));
}

frmSJ::frmSJ(QWidget* parent) : QWidget(parent), nutrientRefTable(nutrition::nutrientRefTable) {
    setObjectName(QStringLiteral("frmSJ"));
    // The product name is the installation's to choose.
    setWindowTitle(programCaption());
    resize(px(15600), px(10500));
    tabStrip1 = new RowTabBar(px(360), this);
    tabStrip1->setObjectName(QStringLiteral("tabStrip1"));
    tabStrip1->addTab(QStringLiteral("   1、膳食调查 (根据询问进餐情况分析营养)      "));
    tabStrip1->setTabData(0, QStringLiteral("fx"));
    tabStrip1->addTab(QStringLiteral("        2、营养指导 (根据发育情况自动图鉴食谱)         "));
    tabStrip1->setTabData(1, QStringLiteral("zd"));
    // The frames begin at 360 twips, where the tabs end.
    tabStrip1->setGeometry(0, 0, width(), px(360));
    buildChildBlock();
    buildDietFrame();
    buildGuidanceFrames();
    buildReportPane();
    // The frames' titles and a line of text take more room at the forms'
    // font than the window was laid out for.
    for (QGroupBox* frame : {frameET, frameFx, frameTJ, frameYY, frameP, frameSet})
        platform::ui::clearGroupBoxTitle(frame);
    platform::ui::fitEntryHeights(this);
    frameTJ->hide();
    frameYY->hide();

    connect(tabStrip1, &QTabBar::currentChanged, this, [this] { tabStrip1_Click(); });
    connect(dtBirthday, &QDateEdit::dateChanged, this, [this] { setAge(); });
    connect(dtCheckDate, &QDateEdit::dateChanged, this, [this] { setAge(); });
    connect(cmdSearchNo, &QToolButton::clicked, this, [this] { cmdSearchNo_Click(); });
    connect(cmdH, &QPushButton::clicked, this, [this] { cmdH_Click(); });
    connect(cmdH1, &QPushButton::clicked, this, [this] { cmdH1_Click(); });
    connect(cmdSP, &QPushButton::clicked, this, [this] { cmdSP_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdPrintReview, &QPushButton::clicked, this, [this] { cmdPrintReview_Click(); });
    connect(cmdSetup, &QPushButton::clicked, this, [this] { cmdSetup_Click(); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    connect(cmdWord, &QPushButton::clicked, this, [this] { cmdWord_Click(); });
    connect(labHelp0, &QLabel::linkActivated, this, [this] { labHelp_Click(0); });
    connect(WebEdit, &platform::Browser::documentComplete, this, [this] { applyBodyMargins(); });
}

void frmSJ::buildChildBlock() {
    frameET = new QGroupBox(QStringLiteral("儿童信息"), this);
    frameET->setObjectName(QStringLiteral("frameET"));
    place(frameET, 90, 360, 4695, 2400);
    label(QStringLiteral("儿童编号"), frameET, 120, 300);
    txtNo = lineEdit("txtNo", frameET, 1000, 270, 1500);
    txtNo->setEnabled(false);
    txtNo->setReadOnly(true);
    lightBlue(txtNo);
    cmdSearchNo = new QToolButton(frameET);
    cmdSearchNo->setObjectName(QStringLiteral("cmdSearchNo"));
    cmdSearchNo->setToolTip(QStringLiteral("检索"));
    common::showPicture(cmdSearchNo, common::Picture::Search);
    place(cmdSearchNo, 2550, 270, 375, 300);
    label(QStringLiteral("姓    名"), frameET, 120, 660);
    txtName = lineEdit("txtName", frameET, 1000, 630, 1500);
    // The right column's boxes reach to the frame's edge, wide enough for a
    // telephone number ("0000-3333333"), their labels just before them.
    label(QStringLiteral("性别"), frameET, 2950, 660, 380);
    cmbSex = comboBox("cmbSex", frameET, 3340, 630, 1280, true);
    // The sex is chosen from the list: the reports read any text but "男" as
    // a girl's, so a text typed there would change what it means. The box
    // still shows what the child picker writes (the register's "未知" too).
    cmbSex->lineEdit()->setReadOnly(true);
    label(QStringLiteral("出生日期"), frameET, 120, 1020);
    dtBirthday = dateEdit("dtBirthday", frameET, 1000, 990, 1500);
    label(QStringLiteral("联系电话"), frameET, 2580, 1020, 740);
    txtTel = lineEdit("txtTel", frameET, 3340, 990, 1280);
    label(QStringLiteral("测评日期"), frameET, 120, 1380);
    dtCheckDate = dateEdit("dtCheckDate", frameET, 1000, 1350, 1500);
    label(QStringLiteral("测评年龄"), frameET, 2580, 1380, 740);
    txtAge = lineEdit("txtAge", frameET, 3340, 1350, 1280);
    txtAge->setReadOnly(true);
    lightBlue(txtAge);
    label(QStringLiteral("幼儿园"), frameET, 120, 1740);
    comSchool = comboBox("comSchool", frameET, 1000, 1710, 3620, true);
    label(QStringLiteral("地址"), frameET, 120, 2060);
    txtAddr = lineEdit("txtAddr", frameET, 1000, 2040, 3620);
}

void frmSJ::buildDietFrame() {
    frameFx = new QGroupBox(QStringLiteral("输入儿童进餐情况"), this);
    frameFx->setObjectName(QStringLiteral("frameFx"));
    place(frameFx, 90, 2820, 4695, 7140);
    label(QStringLiteral("全日进餐量设置：(食物必须选择，直接输入无效)"), frameFx, 120, 250, 4400);
    SWGrid = new platform::Grid(frameFx);
    SWGrid->setObjectName(QStringLiteral("SWGrid"));
    // The row buttons 720 twips wide for their three characters; the grid,
    // 3600 wide, still shows its columns whole.
    place(SWGrid, 120, 550, 3600, 5500);
    cmdAddRow = button(QStringLiteral("插入行"), "cmdAddRow", frameFx, 3780, 550, 720);
    cmdDelRow = button(QStringLiteral("删除行"), "cmdDelRow", frameFx, 3780, 1000, 720);
    cmdSPFX = button(QStringLiteral("获得膳食分析报告"), "cmdSPFX", frameFx, 120, 6150, 2200);
    cmdH1 = button(QStringLiteral("历史记录查询"), "cmdH1", frameFx, 2450, 6150, 1700);
}

void frmSJ::buildGuidanceFrames() {
    frameTJ = new QGroupBox(QStringLiteral("体检数据"), this);
    frameTJ->setObjectName(QStringLiteral("frameTJ"));
    place(frameTJ, 90, 2820, 4695, 3090);
    label(QStringLiteral("身高cm"), frameTJ, 120, 300, 700);
    txtHeight = lineEdit("txtHeight", frameTJ, 800, 270, 700);
    label(QStringLiteral("体重kg"), frameTJ, 1600, 300, 700);
    txtWeight = lineEdit("txtWeight", frameTJ, 2280, 270, 700);
    // The boxes that take a number read it by the rule of typed numbers: a
    // height of 92,5 is refused by its name, never read as 0, nor 1e2 as 100.
    common::setNumberBox(txtHeight, QStringLiteral("身高"));
    common::setNumberBox(txtWeight, QStringLiteral("体重"));
    // The standard's box holds its longest name ("中国标准(新2005年9郊区)")
    // on a row of its own; the grid below it as high as its seven rows.
    label(QStringLiteral("标准"), frameTJ, 120, 660, 450);
    cmbModel = comboBox("cmbModel", frameTJ, 800, 630, 2700, false);
    GridTJ = new platform::Grid(frameTJ);
    GridTJ->setObjectName(QStringLiteral("GridTJ"));
    place(GridTJ, 120, 1020, 4530, 2025);

    frameYY = new QGroupBox(QStringLiteral("营养指导"), this);
    frameYY->setObjectName(QStringLiteral("frameYY"));
    place(frameYY, 90, 5940, 4695, 3480);
    label(QStringLiteral("各餐营养比例："), frameYY, 120, 300, 1400);
    const char* meals[3] = {"早餐", "午餐", "晚餐"};
    for (int i = 0; i < 3; ++i) {
        label(QString::fromUtf8(meals[i]), frameYY, 1500 + i * 1050, 300, 450);
        txtPrecBreak[i] = lineEdit("txtPrecBreak", frameYY, 1950 + i * 1050, 270, 400);
        txtPrecBreak[i]->setProperty("index", i);
        // A negative share is a number, which the report refuses in its words.
        common::setNumberBox(txtPrecBreak[i], QString::fromUtf8(meals[i]) + QStringLiteral("营养比例"),
                             common::kSignedNumber);
        label(QStringLiteral("%"), frameYY, 2370 + i * 1050, 300, 200);
    }
    // The trace-element option with its food-source box and ")" on a row of
    // their own, each as wide as its text.
    const char* kinds[3] = {"生成食谱", "生成微量元素平衡建议(", "两者都生成"};
    const int optLeft[3] = {120, 120, 1400};
    const int optTop[3] = {700, 1060, 700};
    const int optWidth[3] = {1150, 2250, 1400};
    for (int i = 0; i < 3; ++i) {
        optSP[i] = new QRadioButton(QString::fromUtf8(kinds[i]), frameYY);
        optSP[i]->setObjectName(QStringLiteral("optSP"));
        place(optSP[i], optLeft[i], optTop[i], optWidth[i], 300);
    }
    optSP[1]->setChecked(true);
    cmbCY = comboBox("cmbCY", frameYY, 2400, 1050, 1750, false);
    label(QStringLiteral(")"), frameYY, 4170, 1080, 120);
    const char* staff[4] = {"送检员", "检验师", "审核者", "营养师"};
    for (int i = 0; i < 4; ++i) {
        const int left = 120 + (i % 2) * 2300, top = 1460 + (i / 2) * 380;
        label(QString::fromUtf8(staff[i]), frameYY, left, top + 30, 700);
        comYS[i] = comboBox("comYS", frameYY, left + 750, top, 1400, true);
    }
    cmdSP = button(QStringLiteral("获得指导食谱"), "cmdSP", frameYY, 120, 2300, 2000, 450);
    cmdSP->setStyleSheet(QStringLiteral("background-color: rgb(255, 192, 128);"));
    cmdH = button(QStringLiteral("历史记录"), "cmdH", frameYY, 2300, 2300, 1100, 450);
    cmdCYFood = button(QStringLiteral("常用食物管理"), "cmdCYFood", frameYY, 120, 2900, 2000);
    cmdSZ = button(QStringLiteral("0岁进餐设置"), "cmdSZ", frameYY, 2300, 2900, 1500);
}

void frmSJ::buildReportPane() {
    frameP = new QGroupBox(QStringLiteral("报表"), this);
    frameP->setObjectName(QStringLiteral("frameP"));
    place(frameP, 4860, 360, 10575, 7215);
    cmdPrintReview = button(QStringLiteral("打印预览"), "cmdPrintReview", frameP, 120, 240, 1000);
    cmdPrint = button(QStringLiteral("打印"), "cmdPrint", frameP, 1150, 240, 800);
    cmdExcel = button(QStringLiteral("导为Excel"), "cmdExcel", frameP, 1980, 240, 1000);
    cmdWord = button(QStringLiteral("导为文档"), "cmdWord", frameP, 3010, 240, 1000);
    // The print settings' frame as high as its title and a row of boxes;
    // the left margin's box clear of its label's "px".
    frameSet = new QGroupBox(QStringLiteral("打印设置"), frameP);
    frameSet->setObjectName(QStringLiteral("frameSet"));
    place(frameSet, 4100, 60, 4300, 660);
    label(QStringLiteral("左边距     px"), frameSet, 60, 250, 1000);
    txtLeft = lineEdit("txtLeft", frameSet, 1020, 220, 450, 280);
    label(QStringLiteral("右边距"), frameSet, 1500, 250, 550);
    txtRight = lineEdit("txtRight", frameSet, 2050, 220, 450, 280);
    label(QStringLiteral("上边距"), frameSet, 2550, 250, 550);
    txtTop = lineEdit("txtTop", frameSet, 3100, 220, 450, 280);
    // A print margin is a number of pixels, or empty (the page's own margin):
    // anything else would go into the page as it stands.
    for (const auto& [box, name] : {std::pair{txtLeft, "左边距"}, {txtRight, "右边距"}, {txtTop, "上边距"}})
        common::setNumberBox(box, QString::fromUtf8(name));
    cmdSetup = button(QStringLiteral("设置"), "cmdSetup", frameSet, 3600, 200, 600, 320);
    // The link takes two lines beside the print settings, the page below both.
    labHelp0 = new QLabel(QStringLiteral("<a href='#' style='color:blue;'>如何去掉打印页的页脚页眉？</a>"), frameP);
    labHelp0->setObjectName(QStringLiteral("labHelp"));
    labHelp0->setWordWrap(true);
    place(labHelp0, 8500, 60, 2100, 600);
    WebEdit = new platform::Browser(frameP);
    WebEdit->setObjectName(QStringLiteral("WebEdit"));
    place(WebEdit, 120, 800, 10325, 6300);
}

void frmSJ::loadLocalParameters() {
    AppState& st = state();
    st.lastSql = QStringLiteral("select sParamName,sParamValue from appParamTab");
    st.dbRecordset.open(st.lastSql, st.localConnection);
    while (!st.dbRecordset.eof()) {
        const QString name = st.dbRecordset.field(QStringLiteral("sParamName")).toString();
        const QString value = st.dbRecordset.field(QStringLiteral("sParamValue")).toString();
        if (sameName(name, "iWHModel")) {
            // One that is no whole number is named and left out: the first
            // standard.
            st.whModel = common::usableWholeNumber(st.dbRecordset.field(QStringLiteral("sParamValue")),
                                                   std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                                   QStringLiteral("appParamTab"),
                                                   QStringLiteral("sParamName为") + name,
                                                   QStringLiteral("sParamValue"))
                             .value_or(0);
        } else if (name.left(11).compare(QLatin1String("dbBreakPrec"), Qt::CaseInsensitive) == 0) {
            // Only the three meals have a share; another suffix has no slot.
            const QString suffix = name.mid(11);
            if (suffix == QLatin1String("0") || suffix == QLatin1String("1") || suffix == QLatin1String("2"))
                st.mealShares[suffix.toInt()] = toDouble(value);
        }
        st.dbRecordset.moveNext();
    }
    st.dbRecordset.close();
    if (st.whModel == 0)
        st.whModel = 1;
    common::reportUnusableValues(QStringLiteral("loadLocalParameters()"), QStringLiteral("frmSJ"));
}

void frmSJ::loadGridTJ() {
    GridTJ->setRows(7);
    GridTJ->setCols(7);
    // "元素" needs 32 at the forms' font; the unit's column gives up what
    // "mmol/L" does not need, and the grid is 80 twips wider.
    const int widths[7] = {10, 32, 55, 55, 55, 51, 40};
    for (int c = 0; c < 7; ++c)
        GridTJ->setColumnWidth(c, widths[c]);
    GridTJ->setColumnKind(5, platform::Grid::CellKind::Combo);
    GridTJ->setColumnCombo(5, {QStringLiteral("μmol/L"), QStringLiteral("mmol/L")}, true);
    GridTJ->setColumnLocked(6);
    GridTJ->setColumnLocked(1);
    const char* titles[7] = {"", "元素", "最低值", "最高值", "测量值", "单位", "评价"};
    for (int c = 1; c < 7; ++c)
        GridTJ->setCellText(0, c, QString::fromUtf8(titles[c]));
    // The limits and the measured value are numbers, read by the rule of
    // every number cell: what is no number is refused with its reason, never
    // read as 0 (a measured 12,7 would be marked low, a limit 10,5 would turn
    // its test off).
    for (int c = 2; c <= 4; ++c)
        common::setNumberColumn(GridTJ, c);
    QStringList notTaken;
    for (int i = 0; i < 6; ++i) {
        GridTJ->setCellText(i + 1, 1, wlysHZArr[i].left(1));
        for (const auto& [c, key, name] : {std::tuple{2, "min_", "最低值"}, {3, "max_", "最高值"}}) {
            const QString stored = platform::settings::get(app, mcv, QString::fromLatin1(key) + wlysArr[i]);
            const common::TypedNumber limit = common::readTypedNumber(stored);
            GridTJ->setCellText(i + 1, c, limit.text);
            if (!limit.taken())
                notTaken << wlysHZArr[i].left(1) + QStringLiteral("的") + QString::fromUtf8(name) +
                                QStringLiteral("“") + stored + QStringLiteral("”");
        }
        GridTJ->setCellText(i + 1, 5, platform::settings::get(app, mcv, QStringLiteral("dw_") + wlysArr[i]));
    }
    // A limit an earlier run kept that the cell would refuse is left out, as
    // a refused entry is, and said: its test is off until it is typed again.
    if (!notTaken.isEmpty())
        GridTJ->tellLater(QStringLiteral("上次保存的") + notTaken.join(QStringLiteral("、")) +
                          QStringLiteral("不是0或更大的数字，没有填入，请重新填写。"));
}

void frmSJ::layOutSWGrid() {
    SWGrid->setRows(40);
    SWGrid->setCols(4);
    const int widths[4] = {8, 50, 100, 50};
    for (int c = 0; c < 4; ++c)
        SWGrid->setColumnWidth(c, widths[c]);
    const char* titles[4] = {"", "顿次", "食物", "数量(g)"};
    for (int c = 1; c < 4; ++c)
        SWGrid->setCellText(0, c, QString::fromUtf8(titles[c]));
    SWGrid->setColumnKind(1, platform::Grid::CellKind::Combo);
    SWGrid->setColumnCombo(1,
                           {QStringLiteral("早餐"), QStringLiteral("早点"), QStringLiteral("午餐"),
                            QStringLiteral("午点"), QStringLiteral("晚餐")},
                           true);
    SWGrid->setColumnDecimals(3, 0);
    // Grams are whole: a fraction is refused, never rounded, so that the
    // listing and the analysis read the amount typed.
    common::setNumberColumn(SWGrid, 3, common::kWholeNumber);
}

void frmSJ::loadKindergartens() {
    AppState& st = state();
    st.lastSql = QStringLiteral("select sCMB2 from childsjtab group by sCMB2 order by sCMB2");
    st.dbRecordset.open(st.lastSql, st.dbConnection);
    for (; !st.dbRecordset.eof(); st.dbRecordset.moveNext())
        comSchool->addItem(st.dbRecordset.field(QStringLiteral("sCMB2")).toString());
    st.dbRecordset.close();
    comSchool->setCurrentIndex(-1);
    comSchool->setEditText(QString());
}

void frmSJ::Form_Load() {
    AppState& st = state();
    // The help page first: the engine loads it while the rest of the window
    // is filled.
    st.pageHtml = helpText();
    showPage(WebEdit);
    st.mealShares = {30, 45, 25};
    loadLocalParameters();
    cmbSex->clear();
    cmbSex->addItems({QStringLiteral("女"), QStringLiteral("男")});
    cmbSex->setCurrentIndex(-1);
    cmbSex->setEditText(QString());
    const QDate today = st.today();
    dtCheckDate->setDate(today);
    dtBirthday->setDate(today.addDays(-4));
    const char* models[6] = {"WHO标准(旧2006年前)",     "中国标准(旧2005年前)",    "WHO标准(新2006年)",
                             "中国标准(新2005年9城市)", "中国标准(新2005年9郊区)", "中国标准(新2009年)"};
    cmbModel->clear();
    for (int i = 0; i < 6; ++i)
        cmbModel->addItem(QString::fromUtf8(models[i]), i + 1);
    cmbModel->setCurrentIndex(cmbModel->findData(st.whModel));
    wlysHZArr = {QStringLiteral("钙/mg"), QStringLiteral("铁/mg"), QStringLiteral("锌/mg"),
                 QStringLiteral("磷/mg"), QStringLiteral("镁/mg"), QStringLiteral("铜/mg")};
    wlysArr = {QStringLiteral("fCa"), QStringLiteral("fFe"), QStringLiteral("fZn"),
               QStringLiteral("fP"),  QStringLiteral("fM"),  QStringLiteral("fCu")};
    loadGridTJ();
    for (int i = 0; i < 4; ++i)
        comYS[i]->setEditText(platform::settings::get(app, mcv, QStringLiteral("ys_") + QString::number(i)));
    for (int i = 0; i < 3; ++i)
        txtPrecBreak[i]->setText(common::numberText(st.mealShares[i]));
    txtLeft->setText(st.leftPad);
    txtRight->setText(st.rightPad);
    txtTop->setText(st.topPad);
    layOutSWGrid();
    cmbCY->clear();
    cmbCY->addItem(QStringLiteral("从常用食物中选"), 1);
    cmbCY->addItem(QStringLiteral("从全部食物中选"), 2);
    int choice = 0;
    try {
        choice = toInt(platform::settings::get(app, mcv, QStringLiteral("cmbCY"), QStringLiteral("0")));
    } catch (const platform::AppError&) {
    }
    // A stored choice without an entry falls back to the first one.
    cmbCY->setCurrentIndex(choice == 1 ? 1 : 0);
    loadKindergartens();
    setAge();
}

void frmSJ::tabStrip1_Click() {
    const QString key = tabStrip1->tabData(tabStrip1->currentIndex()).toString();
    if (key.compare(QLatin1String("zd"), Qt::CaseInsensitive) == 0) {
        frameTJ->show();
        frameYY->show();
        frameFx->hide();
    } else if (key.compare(QLatin1String("fx"), Qt::CaseInsensitive) == 0) {
        frameTJ->hide();
        frameYY->hide();
        frameFx->show();
    }
}

void frmSJ::setPosition() {
    // Each step in twips; one that would give a negative size ends the layout.
    const int W = twips(width()), H = twips(height());
    tabStrip1->setGeometry(0, 0, px(W), tabStrip1->height());
    const int fxHeight = H - twips(frameFx->y()) - 600;
    if (fxHeight < 0)
        return;
    frameFx->resize(frameFx->width(), px(fxHeight));
    const int gridHeight = fxHeight - twips(SWGrid->y()) - 1000;
    if (gridHeight < 0)
        return;
    SWGrid->resize(SWGrid->width(), px(gridHeight));
    cmdSPFX->move(cmdSPFX->x(), SWGrid->y() + SWGrid->height() + px(100));
    cmdH1->move(cmdH1->x(), cmdSPFX->y());
    const int pWidth = W - twips(frameP->x()) - 100;
    if (pWidth < 0)
        return;
    frameP->resize(px(pWidth), frameP->height());
    const int pHeight = H - twips(frameP->y()) - 300;
    if (pHeight < 0)
        return;
    frameP->resize(frameP->width(), px(pHeight));
    const int webWidth = pWidth - 250;
    if (webWidth < 0)
        return;
    WebEdit->resize(px(webWidth), WebEdit->height());
    // The browser lies in the frame: its top is counted within it, below
    // the frame's title and the print settings.
    const int webTop = twips(WebEdit->y());
    const int webHeight = pHeight - webTop - 600;
    if (webHeight < 0)
        return;
    WebEdit->setGeometry(WebEdit->x(), px(webTop), WebEdit->width(), px(webHeight));
    WebEdit->setVisible(true);
}

void frmSJ::setAge() {
    txtAge->setText(common::formatAge(common::ageYearsMonths(dtBirthday->date(), dtCheckDate->date())));
}

void frmSJ::cmdSearchNo_Click() { common::showChildPicker(QStringLiteral("frmSJ"), *this, this); }

namespace {

// One write into the child block; a failing one is passed over and the
// next one runs.
void step(const std::function<void()>& f) {
    try {
        f();
    } catch (...) {
    }
}

}  // namespace

void frmSJ::takeChild(const common::PickedChild& child) {
    step([&] { txtNo->setProperty("tag", child.id); });
    step([&] { txtName->setText(child.sName); });
    step([&] { cmbSex->setEditText(child.sex); });
    // No birthday: the picker keeps its date.
    step([&] {
        if (child.birthday.isValid())
            dtBirthday->setDate(child.birthday);
    });
    step([&] { txtNo->setText(child.sNo); });
    step([&] { txtTel->setText(child.sTel); });
    step([&] { comSchool->setEditText(child.school); });
    step([&] { txtAddr->setText(child.address); });
    step([&] { setAge(); });
}

void frmSJ::clearChild() {
    // The kindergarten and the address stay, as does the picker's
    // sComeFrom; a date picker cannot be empty and keeps its date.
    step([&] { txtName->clear(); });
    step([&] { cmbSex->setEditText(QString()); });
    step([&] { txtNo->clear(); });
    step([&] { txtNo->setProperty("tag", QString()); });
    step([&] { txtTel->clear(); });
    step([&] { setAge(); });
}

void frmSJ::reportSearchError(const platform::AppError& e) {
    reportError(e, QStringLiteral("cmdSearch_Click"), QStringLiteral("frmSelUser"));
}

void frmSJ::cmdH_Click() { showHistory(checktab::guidanceReport, this); }

void frmSJ::cmdH1_Click() { showHistory(checktab::dietSurvey, this); }

QString frmSJ::tj_report() {
    const auto& build = state().guidanceReport;
    return build ? build(*this) : QString();
}

void frmSJ::cmdSP_Click() {
    AppState& st = state();
    isHistory = false;
    st.pageHtml = tj_report();
    showPage(WebEdit);
}

void frmSJ::showStoredReport(const QString& web) {
    AppState& st = state();
    st.pageHtml = storedReportPage(web);
    showPage(WebEdit);
    paneStoredWeb_ = web;
    paneShowsStored_ = true;
    isHistory = true;
}

void frmSJ::paneShown(const QString& html) {
    panePage_ = html;
    paneStoredWeb_.clear();
    paneShowsStored_ = false;
}

void frmSJ::cmdPrint_Click() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (platform::ui::execDialog(dialog) != QDialog::Accepted)
        return;
    if (!WebEdit->print(&printer))
        platform::ui::message(QStringLiteral("无法打印！"));
}

void frmSJ::cmdPrintReview_Click() {
    if (!WebEdit->printPreview())
        platform::ui::message(QStringLiteral("无法打印预览！"));
}

void frmSJ::cmdSetup_Click() {
    AppState& st = state();
    // Straight from a refused entry (a margin, or a value the report would
    // read) nothing is stored or built: the pane keeps what it shows.
    if (!platform::ui::commitForSave(this))
        return;
    const QString section = QStringLiteral("repair");
    platform::settings::save(app, section, QStringLiteral("leftpad"), txtLeft->text());
    platform::settings::save(app, section, QStringLiteral("rightpad"), txtRight->text());
    platform::settings::save(app, section, QStringLiteral("toppad"), txtTop->text());
    st.leftPad = txtLeft->text();
    st.rightPad = txtRight->text();
    st.topPad = txtTop->text();
    if (isHistory) {
        // The stored report again, under a head with the new margins.
        if (paneShowsStored_) {
            showStoredReport(QString(paneStoredWeb_));
            return;
        }
        st.pageHtml = panePage_;
        showPage(WebEdit);
        return;
    }
    cmdSP_Click();
}

void frmSJ::exportPane(const QString& extension) {
    const QString tempFile = platform::appFolder() +
                             (extension == QLatin1String(".xls") ? QStringLiteral("/exceltmp.xls")
                                                                 : QStringLiteral("/wordtmp.doc"));
    sFileHZ = QStringLiteral("膳食分析总报告") + extension;
    iHeng = 0;
    lastExport_.clear();
    // The page on screen, not an editor page left in pageHtml meanwhile.
    const QString copy = exportCopyPath(sFileHZ);
    try {
        common::refuseFileInUse(copy, QStringLiteral("nutrane"));
    } catch (const platform::AppError& e) {
        reportError(e, extension == QLatin1String(".xls") ? QStringLiteral("cmdExcel_Click()")
                                                           : QStringLiteral("cmdWord_Click()"),
                    QStringLiteral("frmSJ"));
        return;
    }
    QDir().mkpath(QFileInfo(copy).absolutePath());
    const bool written = common::writePageFile(tempFile, panePage_);
    const bool copied = written && (!QFile::exists(copy) || QFile::remove(copy)) && QFile::copy(tempFile, copy);
    if (!copied) {
        // An earlier export must not be opened as if it were this report.
        platform::ui::message(QStringLiteral("导出失败！"));
        return;
    }
    lastExport_ = copy;
    if (extension == QLatin1String(".xls"))
        common::openWrittenFile(copy, QStringLiteral("表格"), QStringLiteral("导出的表格"));
    else
        common::openWrittenFile(copy, QStringLiteral("文档"), QStringLiteral("导出的文档"));
}

void frmSJ::cmdExcel_Click() { exportPane(QStringLiteral(".xls")); }

void frmSJ::cmdWord_Click() { exportPane(QStringLiteral(".doc")); }

void frmSJ::labHelp_Click(int index) {
    if (index == 0)
        platform::ui::message(
            QStringLiteral("打开网页浏览器->点菜单“文件”->“打印设置”或“页面设置”，把页脚页眉清空。即可！"),
            platform::ui::Buttons::Ok, QString(), platform::ui::Icon::Information);
}

void frmSJ::applyBodyMargins() {
    // The engine takes leftmargin for both sides and has no rightmargin: the
    // body's three margin attributes become its style, for the screen and the
    // print alike, and the page text stays as it was written.
    WebEdit->view()->page()->runJavaScript(QStringLiteral(
        "(function(){var b=document.body;if(!b)return;"
        "[['topmargin','marginTop'],['leftmargin','marginLeft'],['rightmargin','marginRight']].forEach("
        "function(m){var v=b.getAttribute(m[0]);if(v!==null)b.style[m[1]]=v;});})();"));
}

void frmSJ::Form_QueryUnload() { platform::ui::endProgram(); }

void frmSJ::closeEvent(QCloseEvent* e) {
    e->ignore();
    Form_QueryUnload();
}

void frmSJ::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    setPosition();
}

}  // namespace nutrition
