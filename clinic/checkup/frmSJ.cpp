#include "clinic/checkup/frmSJ.h"

#include "clinic/core/frmWEB_C.h"
#include "clinic/core/modMain.h"
#include "clinic/core/state.h"
#include "common/childregister.h"
#include "clinic/register/register.h"
#include "common/childrecords/whereabouts.h"
#include "common/errors.h"
#include "common/pictures.h"
#include "common/storednumbers.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/grid/grid.h"
#include "platform/ui/datepicker.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace clinic {

namespace {

const QString kForm = QStringLiteral("frmSJ");
// The date a date picker shows as blank: the child block before a child is
// picked.
const QDate kNoDate(1900, 1, 1);

int px(int twips) { return twips / 15; }
int tw(int pixels) { return pixels * 15; }

void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(px(left), px(top), std::max(1, px(width)), std::max(1, px(height)));
}

QDateEdit* datePicker(QWidget* parent) {
    auto* d = new platform::ui::DatePicker(parent);
    d->setMinimumDate(kNoDate);
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(kNoDate);
    return d;
}

QLabel* label(const QString& text, QWidget* parent, int left, int top) {
    auto* l = new QLabel(text, parent);
    place(l, left, top, 840, 300);
    return l;
}

// A photo file name from the register: a plain name inside the photo folder,
// never a path that leads elsewhere.
QString photoFile(const QString& sPic) {
    if (sPic.isEmpty() || sPic.contains(QLatin1Char('/')) || sPic.contains(QLatin1Char('\\')) ||
        sPic == QStringLiteral(".") || sPic == QStringLiteral(".."))
        return {};
    return common::photoFolder() + sPic;
}

}  // namespace

frmSJ::frmSJ(QWidget* parent) : QDialog(parent), rules(checkupEntryRules()) {
    setWindowTitle(QStringLiteral("散居儿童体检"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(px(16700), px(11000));

    cmdSaveAll = new QPushButton(QStringLiteral("保  存"), this);
    place(cmdSaveAll, 3840, 0, 855, 375);
    cmdPrint = new QPushButton(QStringLiteral("保存并打印"), this);
    place(cmdPrint, 5040, 0, 1215, 375);

    TabStrip1 = new QTabBar(this);
    TabStrip1->addTab(QString());
    TabStrip1->setTabData(0, QStringLiteral("tj"));
    TabStrip1->addTab(QStringLiteral("免疫接种管理"));
    TabStrip1->setTabData(1, QStringLiteral("yfjz"));
    TabStrip1->setExpanding(false);
    // The tabs are higher at the forms' font than the row designed for them
    // (120 to 450 twips, where the immunisation frame begins): the strip
    // rises so that they end above every frame, which would otherwise lie
    // over their lower edge and take the clicks there.
    const int tabHeight = TabStrip1->sizeHint().height();
    TabStrip1->move(0, std::clamp(px(450) - tabHeight, 0, px(120)));
    TabStrip1->resize(px(16575), tabHeight);

    frameET = new QGroupBox(QStringLiteral("儿童信息"), this);
    place(frameET, 90, 495, 5055, 3615);
    frameWG = new QGroupBox(QStringLiteral("五官"), this);
    // Up to the growth frame's left edge, not a pixel over it.
    place(frameWG, 120, 4200, 5040, 6015);
    frameSZFY = new QGroupBox(QStringLiteral("生长发育"), this);
    place(frameSZFY, 5160, 480, 5175, 9735);
    frameCRB = new QGroupBox(QStringLiteral("传染病-多发病"), this);
    place(frameCRB, 10320, 480, 5000, 9735);
    frameYFJZ = new QGroupBox(QStringLiteral("免疫接种管理"), this);
    place(frameYFJZ, 90, 450, 11295, 6855);
    frameYFJZ->hide();
    // The strip runs across the window, beside its tabs under the buttons:
    // the buttons lie over its bare part and take every click on them.
    for (auto* b : {cmdSaveAll, cmdPrint})
        b->raise();

    // The child block.
    // Disabled boxes keep black text: they are read, only not edited.
    const QString lightBlue = QStringLiteral("background-color: rgb(192, 192, 255); color: black;");
    label(QStringLiteral("编    号"), frameET, 120, 300);
    txtNo = new QLineEdit(frameET);
    place(txtNo, 960, 270, 1380, 330);
    txtNo->setReadOnly(true);
    txtNo->setEnabled(false);
    cmdSKNo = new QToolButton(frameET);
    cmdSKNo->setToolTip(QStringLiteral("刷卡"));
    common::showPicture(cmdSKNo, common::Picture::SwipeCard);
    place(cmdSKNo, 2400, 270, 330, 330);
    cmdSearchNo = new QToolButton(frameET);
    cmdSearchNo->setToolTip(QStringLiteral("检索"));
    common::showPicture(cmdSearchNo, common::Picture::Search);
    place(cmdSearchNo, 2760, 270, 330, 330);

    label(QStringLiteral("姓    名"), frameET, 120, 720);
    txtName = new QLineEdit(frameET);
    place(txtName, 960, 690, 1380, 330);
    txtName->setReadOnly(true);
    txtName->setEnabled(false);

    label(QStringLiteral("出生日期"), frameET, 120, 1110);
    dtBirthday = datePicker(frameET);
    place(dtBirthday, 960, 1080, 1380, 330);
    // The register's birthday, written by the child picker or the opener
    // with the name and sex, and like them not typed over: the save and the
    // report rate from the register's birthday, so a birthday typed here
    // would rate the screen from a date that is stored and printed nowhere.
    dtBirthday->setReadOnly(true);
    dtBirthday->setEnabled(false);

    label(QStringLiteral("性    别"), frameET, 120, 1500);
    cmbSex = new QComboBox(frameET);
    // Editable so that the child picker can write its sex text into it.
    cmbSex->setEditable(true);
    cmbSex->lineEdit()->setReadOnly(true);
    cmbSex->setEnabled(false);
    place(cmbSex, 960, 1470, 1380, 330);

    label(QStringLiteral("体检日期"), frameET, 120, 1890);
    dtCheckDate = datePicker(frameET);
    place(dtCheckDate, 960, 1860, 1380, 330);

    label(QStringLiteral("体检年龄"), frameET, 120, 2280);
    txtAge = new QLineEdit(frameET);
    place(txtAge, 960, 2250, 1380, 330);
    txtAge->setReadOnly(true);

    for (QWidget* w : {static_cast<QWidget*>(txtNo), static_cast<QWidget*>(txtName), static_cast<QWidget*>(txtAge),
                       static_cast<QWidget*>(cmbSex), static_cast<QWidget*>(dtBirthday)})
        w->setStyleSheet(lightBlue);

    imgPhoto = new QLabel(frameET);
    place(imgPhoto, 2400, 720, 1500, 1920);
    imgPhoto->setFrameShape(QFrame::Box);
    imgPhoto->setScaledContents(true);

    combAllJZ = new QComboBox(frameET);
    place(combAllJZ, 120, 2640, 975, 330);
    combAllJZ->hide();
    labYYBL = new QLabel(frameET);
    // 375 twips high holds one line; the longest verdicts (malnutrition with
    // wasting) take two, so the label reaches down to the advice combo.
    place(labYYBL, 1200, 2640, 3615, 600);
    labYYBL->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labYYBL->setWordWrap(true);
    labYYBL->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    labJKJY = new QLabel(QStringLiteral("整体健康建议"), frameET);
    combJKJY = new QComboBox(frameET);
    combJKJY->setEditable(true);
    combJKJY->setInsertPolicy(QComboBox::NoInsert);
    // The label on one line, level with the combo, which begins after it and
    // keeps its right edge at 4575 twips.
    place(combJKJY, 720, 3240, 3855, 330);
    labJKJY->adjustSize();
    labJKJY->move(px(120), combJKJY->geometry().center().y() - labJKJY->height() / 2);
    const int comboLeft = labJKJY->geometry().right() + 1 + px(60);
    combJKJY->setGeometry(comboLeft, combJKJY->y(), combJKJY->geometry().right() + 1 - comboLeft,
                          combJKJY->height());

    gridWG = new platform::Grid(frameWG);
    gridSZFY = new platform::Grid(frameSZFY);
    gridCRB = new platform::Grid(frameCRB);
    gridWG->setObjectName(QStringLiteral("gridWG"));
    gridSZFY->setObjectName(QStringLiteral("gridSZFY"));
    gridCRB->setObjectName(QStringLiteral("gridCRB"));
    // Below their frames' titles, which take 300 twips at the forms' font.
    for (auto* g : {gridWG, gridSZFY, gridCRB})
        g->move(px(150), px(300));

    Label2 = new QLabel(frameYFJZ);
    place(Label2, 120, 330, 300, 240);
    Label2->setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 255);"));
    Label3 = new QLabel(QStringLiteral("已经接种"), frameYFJZ);
    // One line of the forms' font is 300 twips high.
    place(Label3, 480, 300, 1200, 300);
    Label4 = new QLabel(
        QStringLiteral("在名称上“双击”可设置接种与否。接种日期是根据儿童出生日期推算而来。"), frameYFJZ);
    place(Label4, 1800, 300, 9000, 300);
    Label4->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
    gridYFJZ = new platform::Grid(frameYFJZ);
    gridYFJZ->setObjectName(QStringLiteral("gridYFJZ"));
    gridYFJZ->move(px(120), px(720));
    gridYFJZ->table()->setWordWrap(true);
    gridYFJZ->table()->setTextElideMode(Qt::ElideNone);

    connect(TabStrip1, &QTabBar::currentChanged, this, [this](int) { TabStrip1_Click(); });
    connect(txtNo, &QLineEdit::textChanged, this, [this] { txtNo_Change(); });
    connect(dtCheckDate, &QDateEdit::dateChanged, this, [this] { dtCheckDate_Change(); });
    connect(dtBirthday, &QDateEdit::dateChanged, this, [this] { dtBirthday_Change(); });
    connect(cmdSearchNo, &QToolButton::clicked, this, [this] { cmdSearchNo_Click(); });
    connect(cmdSaveAll, &QPushButton::clicked, this, [this] { cmdSaveAll_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    for (platform::Grid* g : {gridSZFY, gridWG, gridCRB}) {
        connect(g, &platform::Grid::currentCellChanged, this, [this, g](int r, int c) { itemGridEnterCell(g, r, c); });
        connect(g, &platform::Grid::comboDropDown, this, [this, g](int r, int c) { itemGridComboDropDown(g, r, c); });
        connect(g, &platform::Grid::cellChanged, this, [this, g](int r, int c) { itemGridCellChange(g, r, c); });
    }
    connect(gridYFJZ, &platform::Grid::doubleClicked, this, [this](int, int) { gridYFJZ_DblClick(); });

    setPosition();
}

QDate frmSJ::birthday() const {
    const QDate d = dtBirthday->date();
    return d == kNoDate ? QDate() : d;
}

int frmSJ::sexCode() const {
    return cmbSex->currentText().compare(QStringLiteral("男"), Qt::CaseInsensitive) == 0 ? 1 : 0;
}

void frmSJ::Form_Load() {
    measures_ = EntryMeasures{};
    editing_ = !sOldNo.isEmpty();
    // The notation in force is the one stored now: a switch made in another
    // program since this one started holds here too.
    try {
        readSlModelAgain();
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("Form_Load()"), kForm);
    }
    common::reportUnusableValues(QStringLiteral("Form_Load()"), kForm);
    slModel_ = state().slModel;
    cmbSex->clear();
    cmbSex->addItems({QStringLiteral("女"), QStringLiteral("男")});
    cmbSex->setCurrentIndex(-1);
    cmbSex->setEditText(QString());
    try {
        initYFJZ();
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("Form_Load()"), kForm);
    }
    if (editing_) {
        txtName->setText(sOldName);
        cmbSex->setEditText(iOldSex == 1 ? QStringLiteral("男") : QStringLiteral("女"));
        dtBirthday->setDate(dOldBirthday.isValid() ? dOldBirthday : kNoDate);
        dtCheckDate->setDate(dOldCheckDate.isValid() ? dOldCheckDate : QDate::currentDate());
        txtNo->setText(sOldNo);
        cmdSKNo->hide();
        cmdSearchNo->hide();
        TabStrip1->setTabText(0, QStringLiteral("修改体检-健康数据"));
    } else {
        TabStrip1->setTabText(0, QStringLiteral("新增体检-健康数据"));
        dtCheckDate->setDate(QDate::currentDate());
    }
    try {
        // The version read first: a save elsewhere between it and the rows
        // makes the next save ask, never replace what the window did not show.
        if (editing_) {
            seenChild(sOldNo);
            seen_.readCheckup(dOldCheckDate);
        }
        initTJ();
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("Form_Load()"), kForm);
    }
    // The growth grid was laid out afresh after the stored check-up's card
    // number was set. A new check-up shows every row until a child is picked.
    if (editing_)
        applySexRows();
    TabStrip1->setCurrentIndex(0);
    TabStrip1_Click();
}

void frmSJ::TabStrip1_Click() {
    for (QWidget* f : {frameET, frameWG, frameSZFY, frameCRB, frameYFJZ})
        f->hide();
    const QString key = TabStrip1->tabData(TabStrip1->currentIndex()).toString();
    if (key.compare(QStringLiteral("tj"), Qt::CaseInsensitive) == 0) {
        for (QWidget* f : {frameET, frameWG, frameSZFY, frameCRB})
            f->show();
    } else if (key.compare(QStringLiteral("yfjz"), Qt::CaseInsensitive) == 0) {
        frameYFJZ->show();
    }
}

void frmSJ::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    setPosition();
}

void frmSJ::setPosition() {
    // In twips, as the window was designed; sizes that come out too small
    // are kept at one pixel.
    const int tabTop = 120;
    const int tabW = tw(width());
    const int tabH = tw(height()) - tabTop - 300;
    TabStrip1->resize(std::max(1, px(tabW)), TabStrip1->sizeHint().height());
    const auto left = [](QWidget* f) { return tw(f->x()); };
    const auto top = [](QWidget* f) { return tw(f->y()); };
    const auto frameHeight = [&](QWidget* f) { return tabH - top(f) - 300; };
    const int hWG = frameHeight(frameWG), hSZFY = frameHeight(frameSZFY), hCRB = frameHeight(frameCRB),
              hYFJZ = frameHeight(frameYFJZ);
    const int wSZFY = (tabW - left(frameSZFY)) / 2;
    // Beside the growth frame, not over its right edge.
    const int leftCRB = left(frameSZFY) + wSZFY;
    const int wCRB = tabW - leftCRB - 300;
    const int wYFJZ = tabW - left(frameYFJZ) - 300;
    place(frameWG, left(frameWG), top(frameWG), tw(frameWG->width()), hWG);
    place(frameSZFY, left(frameSZFY), top(frameSZFY), wSZFY, hSZFY);
    place(frameCRB, leftCRB, top(frameCRB), wCRB, hCRB);
    place(frameYFJZ, left(frameYFJZ), top(frameYFJZ), wYFJZ, hYFJZ);
    place(gridWG, left(gridWG), top(gridWG), tw(frameWG->width()) - 300, hWG - 360);
    place(gridSZFY, left(gridSZFY), top(gridSZFY), wSZFY - 300, hSZFY - 360);
    place(gridCRB, left(gridCRB), top(gridCRB), wCRB - 300, hCRB - 360);
    place(gridYFJZ, left(gridYFJZ), top(gridYFJZ), wYFJZ - 300, hYFJZ - 1000);
}

void frmSJ::loadPic(const QString& sPic) {
    QString path = sPic;
    path.replace(QStringLiteral("//"), QStringLiteral("/"));
    const QPixmap pic(path);
    if (!pic.isNull())
        imgPhoto->setPixmap(pic);
}

void frmSJ::txtNo_Change() {
    dtCheckDate_Change();
    auto& st = state();
    try {
        // The child's register rows, by which a save tells later whether the
        // child is still under this card number.
        seenChild(txtNo->text());
        seen_.readRegisterRows();
        platform::Recordset rs;
        st.lastSql = QStringLiteral("SELECT sPic FROM childsjtab WHERE sNo = ?");
        rs.open(st.lastSql, st.dbConnection, {txtNo->text()});
        const QString pic = rs.eof() ? QString() : rs.field("sPic").toString();
        rs.close();
        // Cleared first: a photo of this child that cannot be read must not
        // leave the previous child's photo in the box.
        imgPhoto->clear();
        const QString file = photoFile(pic);
        if (!file.isEmpty())
            loadPic(file);
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("txtNo_Change()"), kForm);
    }
    applySexRows();
    try {
        showYFJZ();
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("txtNo_Change()"), kForm);
    }
    common::reportUnusableValues(QStringLiteral("txtNo_Change()"), kForm);
}

void frmSJ::dtCheckDate_Change() { ageChanged(QStringLiteral("dtCheckDate_Change()")); }

void frmSJ::dtBirthday_Change() { ageChanged(QStringLiteral("dtBirthday_Change()")); }

// The age shown and the ratings of the typed values follow the birthday and
// the check date at once: the save rates with the age at the check date, and
// a rating left from another age would show the nurse a rating that is not
// the one stored and printed.
void frmSJ::ageChanged(const QString& procedure) {
    const QDate born = birthday();
    if (born.isValid())
        txtAge->setText(common::formatAge(
            common::ageYearsMonths(born.toString(QStringLiteral("yyyy-MM-dd")), dtCheckDate->date())));
    else
        txtAge->clear();
    try {
        rateTypedValuesAgain();
    } catch (const platform::AppError& e) {
        common::reportError(e, procedure, kForm);
    }
}

void frmSJ::cmdSearchNo_Click() {
    showChildPicker(QStringLiteral("frmSJ"), ChildPickerTarget{txtNo, txtName, cmbSex, dtBirthday}, this);
}

CheckupEntry frmSJ::checkupEntry() {
    CheckupEntry entry;
    for (platform::Grid* g : {gridSZFY, gridWG, gridCRB, gridYFJZ})
        g->commitEditor();
    entry.cardNo = txtNo->text();
    entry.checkDate = dtCheckDate->date();
    entry.oldNo = sOldNo;
    entry.oldCheckDate = dOldCheckDate;
    for (platform::Grid* g : {gridSZFY, gridWG, gridCRB}) {
        for (int r = 1; r < g->rows(); ++r) {
            CheckupItemRow row;
            try {
                row.id = common::toInt(g->cellText(r, 6));
            } catch (const platform::AppError&) {
                row.id = 0;
            }
            row.value = g->cellText(r, 2);
            row.acuityModel = acuityNotation(g, r).value_or(slModel_);
            row.cureText = g->cellText(r, 4);
            row.advice = g->cellText(r, 5);
            entry.rows << row;
        }
    }
    entry.overallAdvice = combJKJY->currentText();
    // Shown on its tab, whichever tab is in front now.
    entry.allCureVisible = !combAllJZ->isHidden();
    entry.allCureText = combAllJZ->currentText();
    const QColor blue(0, 0, 255);
    for (int c = 1; c < gridYFJZ->cols(); ++c)
        for (int r = 1; r < gridYFJZ->rows(); ++r) {
            const QString tag = gridYFJZ->cellTag(r, c);
            if (!tag.isEmpty() && gridYFJZ->cellBackColor(r, c) == blue)
                entry.givenVaccinations << tag;
        }
    return entry;
}

void frmSJ::seenChild(const QString& cardNo) {
    if (!seen_.saysWhatWasRead() || seen_.cardNo() != cardNo)
        seen_ = SeenRecords::ofChild(cardNo);
}

void frmSJ::cmdSaveAll_Click() {
    if (!platform::ui::commitForSave(this))
        return;
    // The save changes nothing of the window: sOldNo and dOldCheckDate stay
    // those of the check-up opened. seen_ learns what it stored.
    saveCheckUp(checkupEntry(), seen_, true);
}

void frmSJ::cmdPrint_Click() {
    if (!platform::ui::commitForSave(this))
        return;
    const CheckupEntry entry = checkupEntry();
    const bool saved = saveCheckUp(entry, seen_, false);
    if (!saved)
        return;  // the failure has been reported; a report would show an old check-up
    const QString report = studentOneReport_SJ1(entry.checkDate, entry.cardNo);
    if (!report.isEmpty())
        frmWEB_C::showReport(report, this);
}

}  // namespace clinic
