#include "vision/screening/frmSJ.h"

#include "common/errors.h"
#include "common/twips.h"
#include "common/values.h"
#include "common/pictures.h"
#include "platform/base/apperror.h"
#include "platform/grid/grid.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/ui.h"
#include "vision/core/frmMain.h"
#include "vision/core/frmWEB_C.h"
#include "vision/core/helpers.h"
#include "vision/core/localchange.h"
#include "vision/core/localtables.h"
#include "vision/core/notation.h"
#include "vision/core/state.h"
#include "vision/screening/modHealthItem.h"
#include "vision/screening/modPub.h"
#include "vision/screening/valuetext.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace vision {

namespace {

const QString kWindow = QStringLiteral("frmSJ");

QPointer<frmSJ> g_walkIn;

void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(common::twipsToPx(left), common::twipsToPx(top), common::twipsToPx(width),
                   common::twipsToPx(height));
}

QLabel* label(QWidget* parent, const QString& text, int left, int top, int width = 840) {
    auto* l = new QLabel(text, parent);
    place(l, left, top + 30, width, 255);
    return l;
}

QComboBox* editableCombo(QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

template <typename B>
B* button(QWidget* parent, const QString& text, const QString& tip = QString()) {
    auto* b = new B(parent);
    b->setText(text);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

const healthSmallItem* choiceItem(int id) {
    const healthSmallItem* item = id > 0 ? smallItemById(id) : nullptr;
    return item && item->iGradeType == 2 ? item : nullptr;
}

QStringList optionNames(const healthSmallItem& item) {
    QStringList names;
    for (const auto& g : item.grades)
        names << g.sEveryGradeName;
    return names;
}

// The birthday the block starts with, and goes back to when a child leaves
// it: four days before today (the picker holds no empty date).
QDate startBirthday() { return QDate::currentDate().addDays(-4); }

}  // namespace

frmSJ::frmSJ(QWidget* parent) : QWidget(parent) {
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("单个儿童视力筛查测评"));
    resize(common::twipsToPx(11760), common::twipsToPx(10380));

    frameAdd = new QGroupBox(QStringLiteral("新增测评记录"), this);
    place(frameAdd, 120, 120, 4695, 8235);
    label(frameAdd, QStringLiteral("儿童编号"), 120, 240);
    txtNo = new QLineEdit(frameAdd);
    place(txtNo, 960, 240, 1215, 270);
    txtNo->installEventFilter(this);
    cmdSKNo = button<QToolButton>(frameAdd, QString(), QStringLiteral("刷卡"));
    common::showPicture(cmdSKNo, common::Picture::SwipeCard);
    place(cmdSKNo, 2280, 240, 375, 375);
    cmdSearchNo = button<QToolButton>(frameAdd, QString(), QStringLiteral("检索"));
    common::showPicture(cmdSearchNo, common::Picture::Search);
    place(cmdSearchNo, 2760, 240, 375, 375);
    label(frameAdd, QStringLiteral("姓    名"), 120, 600);
    txtName = new QLineEdit(frameAdd);
    place(txtName, 960, 600, 1215, 270);
    label(frameAdd, QStringLiteral("性别"), 3240, 600, 480);
    cmbSex = editableCombo(frameAdd);
    // The sex is chosen from the list: the save stores any text but "男" as
    // a girl's, so a text typed there would change what it means. The box
    // still shows what the picker and the history write (the register's
    // "未知" too).
    cmbSex->lineEdit()->setReadOnly(true);
    place(cmbSex, 3720, 600, 615, 300);
    label(frameAdd, QStringLiteral("出生日期"), 120, 960);
    dtBirthday = new platform::ui::DatePicker(frameAdd);
    place(dtBirthday, 960, 960, 1335, 255);
    label(frameAdd, QStringLiteral("联系电话"), 2400, 960);
    txtTel = new QLineEdit(frameAdd);
    place(txtTel, 3240, 960, 1335, 270);
    label(frameAdd, QStringLiteral("体检日期"), 120, 1320);
    dtCheckDate = new platform::ui::DatePicker(frameAdd);
    place(dtCheckDate, 960, 1320, 1335, 255);
    label(frameAdd, QStringLiteral("体检年龄"), 2400, 1320);
    txtAge = new QLineEdit(frameAdd);
    txtAge->setReadOnly(true);
    txtAge->setStyleSheet(QStringLiteral("background-color: rgb(192, 192, 255);"));
    place(txtAge, 3240, 1320, 1335, 270);
    // 30 twips lower than laid out (1620), so that the check date's box, a line
    // of the forms' font high, ends above it.
    label(frameAdd, QStringLiteral("托幼机构"), 135, 1650);
    cmbSchool = editableCombo(frameAdd);
    place(cmbSchool, 930, 1650, 3375, 300);
    label(frameAdd, QStringLiteral("班    级"), 135, 1980);
    cmbClass = editableCombo(frameAdd);
    place(cmbClass, 945, 1980, 2355, 300);
    FGrid = new platform::Grid(frameAdd);
    place(FGrid, 120, 2400, 4455, 4095);
    cmdOK = button<QPushButton>(frameAdd, QStringLiteral("保存并显示报告"), QStringLiteral("获得结果和报告"));
    place(cmdOK, 240, 6600, 1560, 375);
    cmdSave = button<QPushButton>(frameAdd, QStringLiteral("仅保存"));
    place(cmdSave, 1920, 6600, 975, 375);
    // 1200 twips wide, not 975: six characters of the forms' font and the
    // button's margins.
    cmdSetup = button<QPushButton>(frameAdd, QStringLiteral("设置视力标准"));
    place(cmdSetup, 600, 7215, 1200, 855);
    cmdBaoBiao = button<QPushButton>(frameAdd, QStringLiteral("空白登记表"));
    place(cmdBaoBiao, 1920, 7215, 1200, 855);
    cmdMainMenu = button<QPushButton>(frameAdd, QStringLiteral("全园筛查"), QStringLiteral("幼儿园、班级、儿童和全园视力筛查"));
    place(cmdMainMenu, 3240, 7215, 1200, 855);

    frameP = new QGroupBox(QStringLiteral("检索历史记录"), this);
    place(frameP, 5040, 120, 11535, 8175);
    label(frameP, QStringLiteral("姓名关键字"), 135, 240, 975);
    txtNameSearch = new QLineEdit(frameP);
    place(txtNameSearch, 1080, 180, 855, 270);
    label(frameP, QStringLiteral("体检时间"), 1980, 195, 855);
    label(frameP, QStringLiteral("从"), 2835, 195, 255);
    dStartDate = new platform::ui::DatePicker(frameP);
    place(dStartDate, 3060, 180, 1335, 255);
    label(frameP, QStringLiteral("到"), 4455, 195, 255);
    dEndDate = new platform::ui::DatePicker(frameP);
    place(dEndDate, 4680, 180, 1335, 255);
    cmdSearch = button<QToolButton>(frameP, QString(), QStringLiteral("检索"));
    common::showPicture(cmdSearch, common::Picture::Search);
    place(cmdSearch, 6150, 240, 375, 375);
    cmdView = button<QPushButton>(frameP, QStringLiteral("展示行"));
    place(cmdView, 6630, 240, 735, 375);
    cmdUpdate = button<QPushButton>(frameP, QStringLiteral("更新行"));
    place(cmdUpdate, 7470, 240, 735, 375);
    cmdDel = button<QPushButton>(frameP, QStringLiteral("删除行"), QStringLiteral("删除选中记录"));
    place(cmdDel, 8310, 240, 735, 345);
    cmdKCPrint = button<QToolButton>(frameP, QString(), QStringLiteral("打印"));
    common::showPicture(cmdKCPrint, common::Picture::Print);
    place(cmdKCPrint, 9330, 240, 375, 375);
    cmdKCDC = button<QToolButton>(frameP, QString(), QStringLiteral("导出为Excel"));
    common::showPicture(cmdKCDC, common::Picture::Excel);
    place(cmdKCDC, 9810, 240, 375, 375);
    // In the row of its combo box, as "班级" beside it: its line ends above the grid.
    label(frameP, QStringLiteral("托幼机构"), 270, 510, 735);
    cmbSchool_s = editableCombo(frameP);
    place(cmbSchool_s, 1080, 495, 2715, 300);
    label(frameP, QStringLiteral("班级"), 3870, 510, 465);
    cmbClass_s = editableCombo(frameP);
    place(cmbClass_s, 4320, 495, 1725, 300);
    gridH = new platform::Grid(frameP);
    place(gridH, 135, 810, 10215, 6135);

    // At the forms' font the frames' titles and a line of text take more
    // room than the window was laid out for.
    platform::ui::clearGroupBoxTitle(frameAdd);
    platform::ui::clearGroupBoxTitle(frameP);
    platform::ui::fitEntryHeights(this);
    // The window opens maximised; where it opens at its own size (a desktop
    // without a window manager) it is wide enough for the history's row of
    // buttons.
    int right = 0;
    for (const QWidget* c : frameP->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c != gridH)
            right = std::max(right, c->geometry().right() + 1);
    resize(std::max(width(), frameP->x() + right + common::twipsToPx(135 + 300)), height());

    connect(cmdSearchNo, &QToolButton::clicked, this, [this] { cmdSearchNo_Click(); });
    connect(txtNo, &QLineEdit::textChanged, this, [this] { cardNumberChanged(); });
    // A card reader ends the number with Enter: it moves on as Tab does, and
    // leaving the box looks the child up.
    connect(txtNo, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(dtBirthday, &QDateEdit::dateChanged, this, [this] { datesChanged(); });
    connect(dtCheckDate, &QDateEdit::dateChanged, this, [this] { datesChanged(); });
    connect(FGrid, &platform::Grid::currentCellChanged, this, [this](int r, int c) { fGridEnterCell(r, c); });
    connect(FGrid, &platform::Grid::comboDropDown, this, [this](int r, int c) { fGridComboDropDown(r, c); });
    connect(FGrid, &platform::Grid::cellChanged, this, [this](int r, int c) { fGridCellChanged(r, c); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdSetup, &QPushButton::clicked, this, [this] { cmdSetup_Click(); });
    connect(cmdBaoBiao, &QPushButton::clicked, this, [this] { cmdBaoBiao_Click(); });
    connect(cmdMainMenu, &QPushButton::clicked, this, [this] { cmdMainMenu_Click(); });
    connect(cmdSearch, &QToolButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdView, &QPushButton::clicked, this, [this] { cmdView_Click(); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdKCPrint, &QToolButton::clicked, this, [this] { cmdKCPrint_Click(); });
    connect(cmdKCDC, &QToolButton::clicked, this, [this] { cmdKCDC_Click(); });

    Form_Load();
}

void frmSJ::Form_Load() {
    const QDate today = QDate::currentDate();
    dStartDate->setDate(today.addMonths(-1));
    dEndDate->setDate(today);
    cmdSearch_Click();

    cmbSex->clear();
    cmbSex->addItem(QStringLiteral("女"));
    cmbSex->addItem(QStringLiteral("男"));
    cmbSex->setCurrentIndex(-1);
    cmbSex->setEditText(QString());

    dtCheckDate->setDate(today);
    dtBirthday->setDate(startBirthday());
    gradedIn_ = state().slModel;

    FGrid->setRows(9);
    FGrid->setCols(5);
    FGrid->setFixedBackColor(QColor(148, 190, 231));
    const char* headers[5] = {"", "项目", "测量数据", "自动评价", "id"};
    // The value column holds six full-width characters ("－１．２５Ｄ"), the
    // names column gives up what it does not need, so the grid keeps its width.
    const int widths[5] = {10, 100, 80, 100, 0};
    for (int c = 0; c < 5; ++c) {
        FGrid->setCellText(0, c, QString::fromUtf8(headers[c]));
        FGrid->setColumnWidth(c, widths[c]);
        FGrid->setColumnKind(c, platform::Grid::CellKind::Text);
        FGrid->setColumnLocked(c, c != 2);
    }

    VisionState& st = state();
    for (int k = 0; k < 8; ++k) {
        QString name;
        try {
            st.lastSql = QStringLiteral("select sName from checkBodySmallItemTab where id=?");
            st.dbRecordset.open(st.lastSql, st.localConnection, {sjItems[k]});
            if (!st.dbRecordset.eof())
                name = st.dbRecordset.field(QStringLiteral("sName")).toString();
            st.dbRecordset.close();
        } catch (const platform::AppError& e) {
            common::reportError(e, QStringLiteral("Form_Load()"), kWindow);
        }
        setGrid(k + 2, sjItems[k], name, QString(), QString());
    }
    fillSchoolAndClassLists();
}

void frmSJ::fillSchoolAndClassLists() {
    VisionState& st = state();
    const struct {
        const char* sql;
        const char* column;
        QComboBox* entry;
        QComboBox* filter;
    } lists[] = {
        {"select sSchool from sj group by sSchool order by sSchool asc", "sSchool", cmbSchool, cmbSchool_s},
        {"select sClass from sj group by sClass order by sClass asc", "sClass", cmbClass, cmbClass_s},
    };
    for (const auto& l : lists) {
        try {
            st.lastSql = QString::fromLatin1(l.sql);
            st.dbRecordset.open(st.lastSql, st.localConnection);
            for (; !st.dbRecordset.eof(); st.dbRecordset.moveNext()) {
                const QString text = st.dbRecordset.field(QLatin1String(l.column)).toString();
                l.entry->addItem(text);
                l.filter->addItem(text);
            }
            st.dbRecordset.close();
        } catch (const platform::AppError& e) {
            common::reportError(e, QStringLiteral("Form_Load()"), kWindow);
        }
        l.entry->setCurrentIndex(-1);
        l.entry->setEditText(QString());
        l.filter->setCurrentIndex(-1);
        l.filter->setEditText(QString());
    }
}

void frmSJ::setPosition() {
    // In twips, as the window was designed; a window too small for the
    // frames (minimised) keeps the last layout that fitted.
    const int height = common::pxToTwips(this->height());
    const int width = common::pxToTwips(this->width());
    const int addTop = common::pxToTwips(frameAdd->y());
    const int pLeft = common::pxToTwips(frameP->x());
    const int pTop = common::pxToTwips(frameP->y());
    const int addHeight = height - addTop - 300;
    const int pWidth = width - pLeft - 300;
    const int pHeight = height - pTop - 300;
    // The grid's top is where the frame's title left it (the frame's top
    // plus 700 on the window, or lower); its bottom 490 above the frame's.
    const int gridTop = common::pxToTwips(gridH->y());
    const int gridWidth = pWidth - 250;
    const int gridHeight = pHeight - gridTop - 490;
    if (addHeight <= 0 || pWidth <= 0 || pHeight <= 0 || gridWidth <= 0 || gridHeight <= 0)
        return;
    frameAdd->resize(frameAdd->width(), common::twipsToPx(addHeight));
    frameP->resize(common::twipsToPx(pWidth), common::twipsToPx(pHeight));
    gridH->resize(common::twipsToPx(gridWidth), common::twipsToPx(gridHeight));
}

void frmSJ::setGrid(int nowrow, int iSmallId, const QString& sSmallName, const QString& sValue,
                    const QString& sResult) {
    const int r = nowrow - 1;
    if (r < 1 || r >= FGrid->rows())
        return;
    if (!sSmallName.isEmpty())
        FGrid->setCellText(r, 1, sSmallName);
    if (!sValue.isEmpty())
        FGrid->setCellText(r, 2, sValue);
    // An empty grade leaves the one shown; the grading of a value writes
    // its grade, an empty one too (fGridCellChanged).
    if (!sResult.isEmpty())
        FGrid->setCellText(r, 3, sResult);
    if (iSmallId >= 1) {
        FGrid->setCellText(r, 4, QString::number(iSmallId));
        if (const healthSmallItem* item = choiceItem(iSmallId))
            FGrid->setCellCombo(r, 2, optionNames(*item), true);
        FGrid->setCellEntryRule(r, 2, valueEntryRule(iSmallId));
    }
}

QString frmSJ::gridChange(int iSmallId, const QString& value, const QDate& dBirthday, const QDate& dCheckTime) const {
    // A value that the notation in force cannot hold has no grade in it
    // (4.3 typed in the five-point notation reads 正常 in the decimal one).
    if (value.isEmpty() || valueRefusal(iSmallId, value, state().slModel))
        return {};
    const common::AgeArray age =
        common::ageYearsMonths(dBirthday.toString(QStringLiteral("yyyy-MM-dd")), dCheckTime);
    // Graded in the spelling it is stored in: a value typed with full-width
    // digits and stops gets the grade its stored record shows later.
    const QString typed = normaliseValueText(value, iSmallId);
    switch (iSmallId) {
    case 12:
    case 11:
    {
        // A 0 is no measurement: no grade, as an empty value.
        const int grade = gradeAcuity(age, typed);
        return grade == gradeNotMeasured ? QString() : acuityGradeText(grade);
    }
    case 131:
    case 129:
        return sphereGradeText(gradeSphere(age, typed));
    case 132:
    case 130:
        return cylinderGradeText(gradeCylinder(age, typed));
    default:
        return {};
    }
}

void frmSJ::setAge() {
    txtAge->setText(common::formatAge(common::ageYearsMonths(dtBirthday->date(), dtCheckDate->date())));
}

void frmSJ::datesChanged() {
    setAge();
    // The report and the history grade the stored values by the age at the
    // check date: the grades on screen follow the dates, so that what the
    // nurse reads is what is stored, printed and listed.
    gradeValuesAgain();
}

void frmSJ::gradeValuesAgain() {
    gradedIn_ = state().slModel;
    for (int r = 1; r < FGrid->rows(); ++r)
        fGridCellChanged(r, 2);
}

void frmSJ::followNotation() {
    // Another vistrel on this file may have switched the notation.
    followStoredSLModel();
    VisionState& st = state();
    if (st.slModel == gradedIn_)
        return;
    // A value typed before the switch was taken in the notation of then: it
    // keeps it, and says so beside the values of the notation now.
    const int now = st.slModel;
    st.slModel = gradedIn_;
    QList<std::pair<int, NotedAcuity>> typed;
    for (int r = 1; r < FGrid->rows(); ++r)
        if (isAcuityItem(common::toInt(FGrid->cellText(r, 4))) && !FGrid->cellText(r, 2).isEmpty())
            typed.append({r, notedAcuity(FGrid->cellText(r, 2))});
    st.slModel = now;
    for (const auto& [r, a] : typed)
        FGrid->setCellText(r, 2, shownAcuity(a.value, a.notation));
    gradeValuesAgain();
}

void frmSJ::cmdSearchNo_Click() { common::showChildPicker(QStringLiteral("frmSJ"), *this, this); }

void frmSJ::clearValues() {
    for (int r = 1; r < FGrid->rows(); ++r) {
        FGrid->setCellText(r, 2, QString());
        FGrid->setCellText(r, 3, QString());
    }
    valuesStored_ = false;
}

void frmSJ::takeChild(const common::PickedChild& child) {
    // The values on screen are another child's, unless they were typed for
    // the child about to be named (none named, nothing stored yet).
    const bool sameChild = shownChild_ && shownChild_->no == child.sNo && txtName->text() == child.sName;
    if (!sameChild && (valuesStored_ || !txtName->text().isEmpty()))
        clearValues();
    fillingChild_ = true;
    txtName->setText(child.sName);
    cmbSex->setEditText(child.sex);
    if (child.birthday.isValid())
        dtBirthday->setDate(child.birthday);
    txtNo->setText(child.sNo);
    txtTel->setText(child.sTel);
    fillingChild_ = false;
    shownChild_ = ShownChild{child.sNo, std::nullopt, std::nullopt};
    setAge();
}

void frmSJ::clearChild() {
    clearValues();
    fillingChild_ = true;
    txtName->clear();
    cmbSex->setEditText(QString());
    // The date picker holds no empty date: it keeps its date.
    txtNo->clear();
    txtTel->clear();
    fillingChild_ = false;
    shownChild_.reset();
    setAge();
}

void frmSJ::cardNumberChanged() {
    // A number typed over (or cleared from) that of the child shown belongs
    // to no child yet: the block never shows one child's name, sex and
    // birthday beside another's number, and no save stores such a mix.
    // Leaving the box then looks the new number up.
    if (fillingChild_ || !shownChild_ || txtNo->text() == shownChild_->no)
        return;
    leaveChild();
}

void frmSJ::leaveChild() {
    const ShownChild left = *shownChild_;
    shownChild_.reset();
    // The values and grades go with the child.
    clearValues();
    txtName->clear();
    cmbSex->setEditText(QString());
    txtTel->clear();
    // A kindergarten or class typed after the child came stays: it is the
    // nurse's, not the child's.
    if (left.school && cmbSchool->currentText() == *left.school)
        cmbSchool->setEditText(QString());
    if (left.klass && cmbClass->currentText() == *left.klass)
        cmbClass->setEditText(QString());
    dtBirthday->setDate(startBirthday());
    setAge();
}

void frmSJ::fGridEnterCell(int row, int col) {
    if (row < 1 || col < 1 || col != 2)
        return;
    // What is typed now is read in the notation in force now.
    followNotation();
    const int id = common::toInt(FGrid->cellText(row, 4));
    if (id <= 0)
        return;
    if (choiceItem(id))
        FGrid->setCellCombo(row, 2, {}, true);
    else
        FGrid->setCellKind(row, 2, platform::Grid::CellKind::Text);
}

void frmSJ::fGridComboDropDown(int row, int col) {
    if (row < 1 || col != 2)
        return;
    if (const healthSmallItem* item = choiceItem(common::toInt(FGrid->cellText(row, 4))))
        FGrid->setComboItems(row, 2, optionNames(*item));
}

void frmSJ::fGridCellChanged(int row, int col) {
    if (col != 2 || row < 1)
        return;
    followNotation();
    const int id = common::toInt(FGrid->cellText(row, 4));
    const QString result = gridChange(id, FGrid->cellText(row, 2), dtBirthday->date(), dtCheckDate->date());
    // A grade stands only beside the value it grades: an emptied value, or
    // one the notation cannot hold, leaves its row without one (setGrid
    // keeps the grade shown when it is handed none).
    FGrid->setCellText(row, 3, result);
}

std::optional<QString> frmSJ::storeRefusal(const QString& cell, int itemId, const QString& value) {
    std::optional<QString> why = valueRefusal(itemId, value, state().slModel);
    if (!why)
        return std::nullopt;
    // The value is in its cell (the cell took it in the notation of the
    // moment it was typed): what is said is that it was not stored.
    why->replace(QStringLiteral("没有填入"), QStringLiteral("没有保存"));
    return cell + QStringLiteral("：") + *why + QStringLiteral("请改正这一格后再保存。");
}

bool frmSJ::commitEntries() {
    // A date typed that is no date is not stored as the one shown, and a
    // value still in the cell editor counts as typed; one either refused
    // stops the save.
    if (!platform::ui::commitForSave(this))
        return false;
    // A value is stored only as one its notation holds: the notation may
    // have changed since it was typed. The first cell to mend is named and
    // made current.
    followNotation();
    for (int r = 1; r < FGrid->rows(); ++r) {
        const int id = common::toInt(FGrid->cellText(r, 4));
        if (const auto why = storeRefusal(FGrid->cellText(r, 1), id, FGrid->cellText(r, 2))) {
            FGrid->setCurrentCell(r, 2);
            platform::ui::message(*why);
            return false;
        }
    }
    return true;
}

qint64 frmSJ::saveGrid() {
    VisionState& st = state();
    if (!commitEntries())
        return 0;
    try {
        platform::Params p{txtNo->text(),
                           txtName->text(),
                           dtBirthday->date().toString(QStringLiteral("yyyy-MM-dd")),
                           cmbSex->currentText() == QStringLiteral("男") ? 1 : 0,
                           dtCheckDate->date().toString(QStringLiteral("yyyy-MM-dd")),
                           cmbSchool->currentText(),
                           cmbClass->currentText()};
        QList<int> notations;
        for (int r = 1; r < FGrid->rows() && r <= 8; ++r) {
            const int item = common::toInt(FGrid->cellText(r, 4));
            const QString value = storedItemValue(FGrid->cellText(r, 2), item);
            if (isAcuityItem(item)) {
                // Stored with the notation it was taken in, without the mark.
                const NotedAcuity a = notedAcuity(value);
                p << a.value;
                notations << a.notation;
            } else {
                p << value;
            }
        }
        while (notations.size() < 2)
            notations << notationInForce();
        p << notations[0] << notations[1];
        qint64 id = 0;
        // A new row replaces nothing: the change only waits its turn for
        // the file.
        LocalChange change;
        change.stored = [](QString&) { return QString(); };
        change.write = [&] {
            st.lastSql = QStringLiteral(
                "insert into sj (sNo,sName,dBirthday,iSex,dCheckDate,sSchool,sClass,iSmallId1,iSmallId2,iSmallId3,"
                "iSmallId4,iSmallId5,iSmallId6,iSmallId7,iSmallId8,iSLModel1,iSLModel2) "
                "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
            st.localConnection.execute(st.lastSql, p);
            // The id the insert gave, on this connection: not the greatest id
            // of the table, which another program's row could be.
            st.lastSql = QStringLiteral("select last_insert_rowid() as id");
            st.dbRecordset.open(st.lastSql, st.localConnection);
            id = st.dbRecordset.eof() ? 0 : st.dbRecordset.field(QStringLiteral("id")).toVariant().toLongLong();
            st.dbRecordset.close();
        };
        change.lockedText = QStringLiteral("筛查记录正在别处保存，还没有完成，这次没有保存。请稍后再试。");
        QString nothingRead;
        if (changeOverRead(nothingRead, change) != LocalChangeOutcome::Stored)
            return 0;
        valuesStored_ = true;
        cmdSearch_Click();
        return id;
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("saveGrid()"), kWindow);
        return 0;
    }
}

void frmSJ::cmdSave_Click() {
    if (saveGrid() > 0)
        platform::ui::message(QStringLiteral("保存成功！"));
}

void frmSJ::cmdOK_Click() {
    if (!commitEntries())
        return;
    // A report that cannot be written is told before the screening is
    // stored: else every click would store the same screening once more.
    try {
        refuseUnwritableReport(sharedReportCopy, QStringLiteral("vistrel"));
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("cmdOK_Click()"), kWindow);
        return;
    }
    const qint64 id = saveGrid();
    if (id <= 0)
        return;
    // The report of the row just stored, filled and opened for the user.
    callProcedure(QStringLiteral("studentOneReport_sl_sj"), {static_cast<int>(id), -1, -1});
}

void frmSJ::cmdSetup_Click() {
    QString page;
    if (!callProcedure(QStringLiteral("editiSLModel"), {}, &page))
        return;
    state().pageHtml = page;
    showReport(page, false, this);
    followNotation();
}

void frmSJ::cmdBaoBiao_Click() { openBlankRegisterForm(); }

void frmSJ::cmdMainMenu_Click() { showStartWindow(); }

void frmSJ::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    setPosition();
}

void frmSJ::closeEvent(QCloseEvent* e) {
    e->accept();
    platform::ui::endProgram();
}

void frmSJ::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Back from a window where the notation may have been changed.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        followNotation();
}

bool frmSJ::eventFilter(QObject* watched, QEvent* e) {
    // The focus moving on to another control, not the window losing it to a
    // message or another window.
    if (watched == txtNo && e->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            txtNo_LostFocus();
    }
    return QWidget::eventFilter(watched, e);
}

frmSJ& showFrmSJ() {
    if (!g_walkIn) {
        g_walkIn = new frmSJ;
        g_walkIn->setAttribute(Qt::WA_DeleteOnClose, false);
        g_walkIn->showMaximized();
    } else {
        g_walkIn->show();
    }
    g_walkIn->raise();
    g_walkIn->activateWindow();
    return *g_walkIn;
}

frmSJ* frmSJIfAny() { return g_walkIn; }

void destroyFrmSJ() { delete g_walkIn.data(); }

void registerWalkIn() {
    // The window is always open from the start-up on: the start window's
    // "sl_sj" brings it to the front instead of showing it modally again.
    state().procedures.add(QStringLiteral("frmSJ"), [](const QVariantList&) {
        showFrmSJ();
        return QString();
    });
}

}  // namespace vision
