/*
 * Registers a new child: one form collects the basic data, family, birth and feeding details and a
 * photo, and writes them as a single register row. Tables tie the text boxes and the sixteen
 * numbered combos to their columns, and serve both the typing limits and the length check before
 * saving. Saving runs from cmdOK_Click through save, which checks the input and the photo, to
 * store, which takes the locks, looks for duplicates, copies the photo and inserts the row. A
 * ChildFormVariant adapts the form to its opener with the card button, list editors, file chooser,
 * saved message and a callback. The list editors and the camera window learn about the form
 * through a shared request, which must be filled before they open.
 */
#include "common/frmUser.h"

#include "common/childrecords/childchange.h"

#include "common/dbstate.h"
#include "common/errors.h"
#include "common/fieldlimits.h"
#include "common/numberentry.h"
#include "common/pictures.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <variant>

namespace common {

namespace {

// Drops white space inside the text as well as at its ends: "张 三" becomes "张三". Numbers and names
// are compared and stored in this form, so a stray space cannot make a second child of the same
// one.
QString withoutSpaces(const QString& text) {
    QString out;
    for (QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

// A width of 0 leaves the size to the layout.
QLineEdit* lineEdit(QWidget* parent, int width = 0) {
    auto* e = new QLineEdit(parent);
    if (width)
        e->setFixedWidth(width);
    return e;
}

// Puts labels and fields into one row in the given order: a QString becomes
// a label, a widget is added as it is.
void row(QGridLayout* g, int r, std::initializer_list<std::variant<QString, QWidget*>> items) {
    // The labels are made without a parent; they get one when the layout comes to belong to a
    // widget.
    auto* h = new QHBoxLayout;
    h->setSpacing(3);
    for (const auto& it : items) {
        if (std::holds_alternative<QString>(it))
            h->addWidget(new QLabel(std::get<QString>(it)));
        else
            h->addWidget(std::get<QWidget*>(it));
    }
    // Takes up the spare width, so the items stay together at the left.
    h->addStretch();
    g->addLayout(h, r, 0);
}

// Pairs of a shown text and its patterns, separated by "|". The pictures have to stay the second
// pair, because selectFile preselects by position.
const QString kFilter = QStringLiteral(
    "所有文件(*.*)|*.*|图片(*.jpg;*.gif;*.jpeg;*.bmp;*.png)|*.jpg;*.gif;*.jpeg;*.bmp;*.png|"
    "办公文档(*.doc;*.xls;*.ppt;*.html;*.html)|*.doc;*.xls;*.ppt;*.html;*.htm|flash动画(*.swf)|*.swf");

// Decides by loading the file: one that is missing or cannot be decoded gives a null image,
// whatever its extension.
bool isPicture(const QString& path) { return !QImage(path).isNull(); }

// The text fields with the register's column each is stored in and the
// label a message names it by.
struct TextField {
    // A pointer to member, so one constant table serves any instance of the form.
    QLineEdit* frmUser::*field;
    const char* column;
    const char* label;
};
// Used for the typing limits and for columnValues; its order does not matter to either. It does
// not drive the INSERT: a new field also needs its column in store and its value at the same place
// in the parameters.
const TextField kTextFields[] = {
    {&frmUser::txtNo, "sNo", "编(卡)号"},       {&frmUser::txtName, "sName", "姓名"},
    {&frmUser::txtTel, "sTel", "家庭电话"},     {&frmUser::txtAddr, "sAddr", "家庭住址"},
    {&frmUser::txtFather, "sFather", "父亲姓名"}, {&frmUser::txtFAge, "sFAge", "父亲年龄"},
    {&frmUser::txtFHeight, "sFHeight", "父亲身高"}, {&frmUser::txtFMP, "sFMP", "父亲手机"},
    {&frmUser::txtMonth, "sMonth", "母亲姓名"},   {&frmUser::txtMAge, "sMAge", "母亲年龄"},
    {&frmUser::txtMHeight, "sMHeight", "母亲身高"}, {&frmUser::txtMMP, "sMMP", "母亲手机"},
    {&frmUser::txtTC, "sTC", "第几胎"},          {&frmUser::txtCC, "sCC", "第几产"},
    {&frmUser::txtYZ, "sYZ", "孕周"},            {&frmUser::txtYT, "sYT", "孕周天数"},
    {&frmUser::txtWeight, "sWeight", "出生体重"}, {&frmUser::txtHeight, "sHeight", "出生身长"},
};
// Index 0 is unused, so that label n, combo n and column sCMBn share one number.
const char* const kComboLabels[17] = {nullptr,    "血型",     "托幼机构", "父亲文化程度", "父亲职业", "母亲文化程度",
                                      "母亲职业", "户籍情况", "分娩方式", "会阴侧切",     "胎次",     "新生儿情况",
                                      "出生地点", "住院期间", "第一个月", "四个月内",     "四至六月"};
const QString kRegister = QStringLiteral("childsjtab");
// For 2 this gives sCMB2, the kindergarten column that the child picker can list.
QString comboColumn(int n) { return QStringLiteral("sCMB%1").arg(n); }

}  // namespace

// The picker sets the saved callback itself afterwards; the other members keep their defaults.
ChildFormVariant ChildFormVariant::forPicker() {
    ChildFormVariant v;
    v.cardReader = false;
    v.savedMessage = QStringLiteral("新增成功！");
    return v;
}

// Builds the controls, then sets the limits on them, then calls Form_Load for the starting values.
// Form_Load touches the combos, the dates and the hidden photo box, so it can run only when these
// exist.
frmUser::frmUser(const ChildFormVariant& variant, QWidget* parent) : QDialog(parent), variant_(variant) {
    setWindowTitle(QStringLiteral("儿童建档"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(717, 422);

    for (int n = 1; n <= 16; ++n) {
        cmb_[n] = new QComboBox(this);
        cmb_[n]->setEditable(true);
        cmb_[n]->setObjectName(QStringLiteral("cmb%1").arg(n));
        cmb_[n]->setMinimumWidth(80);
        cmdSelect_[n] = new QToolButton(this);
        cmdSelect_[n]->setObjectName(QStringLiteral("cmdSelect%1").arg(n));
        // Without editors there is nothing for the list buttons to open, so they are hidden.
        cmdSelect_[n]->setVisible(variant_.editors != nullptr);
        // The number is captured by value: each button passes its own, not the loop's last.
        connect(cmdSelect_[n], &QToolButton::clicked, this, [this, n] { cmdSelect_Click(n); });
    }
    const char* tips[17] = {nullptr, "管理血型", "管理托幼机构", "管理文化程度", "管理职业", "管理文化程度",
                            "管理职业", "管理户籍情况", "管理分娩方式", "管理会阴侧切", "管理胎次", "管理新生儿情况",
                            "管理出生地点", "管理喂养情况", "管理喂养情况", "管理喂养情况", "管理喂养情况"};
    for (int n = 1; n <= 16; ++n) {
        cmdSelect_[n]->setToolTip(QString::fromUtf8(tips[n]));
        // After its tooltip, which it shows should the picture not draw.
        showPicture(cmdSelect_[n], Picture::EditList);
    }
    // A combo with its list button beside it.
    auto withButton = [this](int n) {
        // The combo and its button were made as children of the form; adding them to this layout
        // moves them into the pair's widget, so row can place the two as one item.
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(1);
        h->addWidget(cmb_[n]);
        h->addWidget(cmdSelect_[n]);
        return w;
    };

    cmdOK = new QPushButton(QStringLiteral("保  存"), this);
    cmdCancel = new QPushButton(QStringLiteral("取  消"), this);

    frameET = new QGroupBox(QStringLiteral("儿童基本信息"), this);
    txtNo = lineEdit(frameET, 110);
    cmdSKNo = new QToolButton(frameET);
    cmdSKNo->setToolTip(QStringLiteral("刷卡"));
    showPicture(cmdSKNo, Picture::SwipeCard);
    cmdSKNo->setVisible(variant_.cardReader);
    cmdAutoNo = new QToolButton(frameET);
    cmdAutoNo->setToolTip(QStringLiteral("自动生成一个编号"));
    showPicture(cmdAutoNo, Picture::NewNumber);
    txtName = lineEdit(frameET, 110);
    cmbSex = new QComboBox(frameET);
    cmbSex->setEditable(true);
    dtBirthday = new platform::ui::DatePicker(frameET);
    // Today is only a starting value: a birthday nobody changes is saved as today.
    dtBirthday->setDate(QDate::currentDate());
    dtCreateDate = new platform::ui::DatePicker(frameET);
    // The photo with its buttons is one block beside the boxes, as high as
    // they are: Tab takes the boxes beside it first, then its buttons.
    auto* photoBlock = new QWidget(frameET);
    imgPhoto = new QLabel(photoBlock);
    imgPhoto->setFixedSize(140, 112);
    imgPhoto->setFrameShape(QFrame::Box);
    // The picture is stretched to the 140 x 112 box, without keeping its proportions.
    imgPhoto->setScaledContents(true);
    labPhotoInfo = new QLabel(QStringLiteral("照片图像不要过大"), photoBlock);
    labPhotoInfo->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    cmdPhotocSel = new QPushButton(QStringLiteral("选择"), photoBlock);
    cmdPhotoCam = new QPushButton(QStringLiteral("拍照"), photoBlock);
    cmdClearPhoto = new QPushButton(QStringLiteral("清空"), photoBlock);
    // Never shown: it carries the chosen photo's path from the photo buttons to save. Empty means
    // none was chosen, "no" that the photo was cleared.
    txtPhoto = new QLineEdit(this);
    txtPhoto->setVisible(false);
    {
        auto* g = new QGridLayout(frameET);
        auto* left = new QGridLayout;
        row(left, 0, {QStringLiteral("编(卡)号"), txtNo, cmdSKNo, cmdAutoNo});
        row(left, 1, {QStringLiteral("姓    名"), txtName});
        row(left, 2, {QStringLiteral("性    别"), cmbSex});
        // The number given to withButton fixes the column the choice is stored in, here sCMB1.
        // Moving a combo on the form is harmless, renumbering it is not.
        row(left, 3, {QStringLiteral("血    型"), withButton(1)});
        row(left, 4, {QStringLiteral("出生日期"), dtBirthday});
        row(left, 5, {QStringLiteral("建档日期"), dtCreateDate});
        row(left, 6, {QStringLiteral("托幼机构"), withButton(2)});
        g->addLayout(left, 0, 0);
        auto* block = new QHBoxLayout(photoBlock);
        block->setContentsMargins(0, 0, 0, 0);
        auto* photo = new QVBoxLayout;
        photo->addWidget(imgPhoto);
        photo->addWidget(labPhotoInfo);
        block->addLayout(photo);
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(cmdPhotocSel);
        buttons->addWidget(cmdPhotoCam);
        buttons->addWidget(cmdClearPhoto);
        buttons->addStretch();
        block->addLayout(buttons);
        g->addWidget(photoBlock, 0, 1);
    }

    frameJT = new QGroupBox(QStringLiteral("家庭情况"), this);
    txtFather = lineEdit(frameJT, 60);
    txtFAge = lineEdit(frameJT, 40);
    txtFHeight = lineEdit(frameJT, 40);
    txtFMP = lineEdit(frameJT, 90);
    txtMonth = lineEdit(frameJT, 60);
    txtMAge = lineEdit(frameJT, 40);
    txtMHeight = lineEdit(frameJT, 40);
    txtMMP = lineEdit(frameJT, 90);
    txtTel = lineEdit(frameJT, 100);
    txtAddr = lineEdit(frameJT, 260);
    {
        auto* g = new QGridLayout(frameJT);
        row(g, 0, {QStringLiteral("父亲姓名"), txtFather, QStringLiteral("年龄"), txtFAge, QStringLiteral("身高(cm)"), txtFHeight});
        row(g, 1, {QStringLiteral("文化程度"), withButton(3), QStringLiteral("职业"), withButton(4), QStringLiteral("手机"), txtFMP});
        row(g, 2, {QStringLiteral("母亲姓名"), txtMonth, QStringLiteral("年龄"), txtMAge, QStringLiteral("身高(cm)"), txtMHeight});
        row(g, 3, {QStringLiteral("文化程度"), withButton(5), QStringLiteral("职业"), withButton(6), QStringLiteral("手机"), txtMMP});
        row(g, 4, {QStringLiteral("家庭电话"), txtTel, QStringLiteral("户籍情况"), withButton(7)});
        row(g, 5, {QStringLiteral("家庭住址"), txtAddr});
    }

    frameCS = new QGroupBox(QStringLiteral("出生史"), this);
    txtTC = lineEdit(frameCS, 30);
    txtCC = lineEdit(frameCS, 30);
    txtYZ = lineEdit(frameCS, 30);
    txtYT = lineEdit(frameCS, 30);
    txtWeight = lineEdit(frameCS, 40);
    txtHeight = lineEdit(frameCS, 40);
    {
        auto* g = new QGridLayout(frameCS);
        row(g, 0, {QStringLiteral("第"), txtTC, QStringLiteral("胎，第"), txtCC, QStringLiteral("产，孕周"), txtYZ,
                   QStringLiteral("周，第"), txtYT, QStringLiteral("天")});
        row(g, 1, {QStringLiteral("分娩方式："), withButton(8), QStringLiteral("会阴侧切："), withButton(9)});
        row(g, 2, {QStringLiteral("胎    次："), withButton(10), QStringLiteral("新生儿情况："), withButton(11)});
        row(g, 3, {QStringLiteral("出生体重："), txtWeight, QStringLiteral("公斤，出生身长："), txtHeight, QStringLiteral("厘米")});
        row(g, 4, {QStringLiteral("出生地点："), withButton(12)});
    }

    frameWY = new QGroupBox(QStringLiteral("喂养情况"), this);
    {
        auto* g = new QGridLayout(frameWY);
        row(g, 0, {QStringLiteral("住院期间："), withButton(13)});
        row(g, 1, {QStringLiteral("第一个月："), withButton(14)});
        row(g, 2, {QStringLiteral("四个月内："), withButton(15)});
        row(g, 3, {QStringLiteral("四至六月："), withButton(16)});
    }

    auto* top = new QHBoxLayout;
    top->addWidget(cmdOK);
    top->addWidget(cmdCancel);
    top->addStretch();
    auto* grid = new QGridLayout;
    grid->addWidget(frameET, 0, 0);
    grid->addWidget(frameJT, 1, 0);
    grid->addWidget(frameCS, 0, 1);
    grid->addWidget(frameWY, 1, 1);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addLayout(top);
    main->addLayout(grid);

    connect(cmdAutoNo, &QToolButton::clicked, this, [this] { cmdAutoNo_Click(); });
    connect(cmdPhotocSel, &QPushButton::clicked, this, [this] { cmdPhotocSel_Click(); });
    connect(cmdPhotoCam, &QPushButton::clicked, this, [this] { cmdPhotoCam_Click(); });
    connect(cmdClearPhoto, &QPushButton::clicked, this, [this] { cmdClearPhoto_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // The family's and the birth's numbers are typed as numbers, and the
    // check-up report reads the parents' heights as numbers: a slip of "12,7"
    // for 172 cm is refused, not printed as a height of 127 cm.
    const std::pair<QLineEdit* frmUser::*, NumberKind> numbers[] = {
        {&frmUser::txtFAge, kWholeNumber},          {&frmUser::txtFHeight, kNonNegativeNumber},
        {&frmUser::txtMAge, kWholeNumber},          {&frmUser::txtMHeight, kNonNegativeNumber},
        {&frmUser::txtTC, kWholeNumber},            {&frmUser::txtCC, kWholeNumber},
        {&frmUser::txtYZ, kWholeNumber},            {&frmUser::txtYT, kWholeNumber},
        {&frmUser::txtWeight, kNonNegativeNumber}, {&frmUser::txtHeight, kNonNegativeNumber},
    };
    // Each box is limited to what its column holds, and the boxes in the table above also to a
    // kind of number. txtFHeight is found there and gets both limits; txtTel is not found and gets
    // the length alone.
    for (const TextField& f : kTextFields) {
        const auto number = std::find_if(std::begin(numbers), std::end(numbers),
                                         [&](const auto& n) { return n.first == f.field; });
        if (number != std::end(numbers))
            limitToColumn(this->*f.field, kRegister, QLatin1String(f.column), number->second);
        else
            limitToColumn(this->*f.field, kRegister, QLatin1String(f.column));
    }
    // The combos are editable, so text typed into them needs the same limit as the boxes.
    for (int n = 1; n <= 16; ++n)
        limitToColumn(cmb_[n], kRegister, comboColumn(n));

    platform::ui::fixDesignedSize(this, 717, 422);
    Form_Load();
    // A child is entered from the card number on; the family lists, made
    // before it, would otherwise take the first key.
    txtNo->setFocus();
}

// Gathers the 18 text fields and 16 combos, each with the label and column that checkLengths
// needs. Number and name come in as parameters, because save has already removed their spaces
// while the boxes still show them as typed.
QList<ColumnValue> frmUser::columnValues(const QString& no, const QString& name) const {
    QList<ColumnValue> values;
    for (const TextField& f : kTextFields) {
        const QString column = QLatin1String(f.column);
        const QString value = f.field == &frmUser::txtNo ? no : f.field == &frmUser::txtName ? name : (this->*f.field)->text();
        values.append({QString::fromUtf8(f.label), kRegister, column, value});
    }
    for (int n = 1; n <= 16; ++n)
        values.append({QString::fromUtf8(kComboLabels[n]), kRegister, comboColumn(n), cmb(n)->currentText()});
    return values;
}

void frmUser::Form_Load() {
    // A combo selects its first entry when filled: a sex nobody chose reads
    // empty and is stored as 0, not as "男".
    cmbSex->clear();
    cmbSex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    cmbSex->setCurrentIndex(-1);
    cmbSex->setEditText(QString());
    // A failure to fill the lists is reported, but the form still opens and the combos can be
    // typed into.
    try {
        fillValueListCombos(*this);
    } catch (const platform::AppError& e) {
        reportError(e, QStringLiteral("Form_Load"), QStringLiteral("frmUser"));
    }
    // After the filling, which would otherwise leave the first entry of a list selected.
    for (int n = 1; n <= 16; ++n)
        showWhole(cmb_[n], valueListDefault(n));
    dtCreateDate->setDate(QDate::currentDate());
    txtPhoto->clear();
}

void frmUser::cmdAutoNo_Click() {
    try {
        // Merely proposes a number and reserves nothing; store checks under its lock that the
        // number is still free.
        txtNo->setText(nextCardNo());
    } catch (const platform::AppError& e) {
        reportError(e, QStringLiteral("cmdAutoNo_Click"), QStringLiteral("frmUser"));
    }
}

void frmUser::cmdPhotocSel_Click() {
    const QString path = selectFile(txtPhoto->text(), kFilter);
    // A cancelled selection keeps the photo chosen before.
    if (path.isEmpty())
        return;
    txtPhoto->setText(path);
    QPixmap pic(path);
    if (pic.isNull()) {
        // The path stays chosen, but saving refuses a file that is no picture.
        platform::ui::message(QStringLiteral("请正确选择图片！"));
        return;
    }
    imgPhoto->setPixmap(pic);
}

QString frmUser::selectFile(const QString& sFileName, const QString& filterStr) {
    // A variant may bring its own file chooser, which then gets the filter in its raw "|" form;
    // otherwise the platform's dialog is used with the filter converted.
    if (variant_.selectFile)
        return variant_.selectFile(sFileName, filterStr);
    // The second filter is the preselected one.
    return platform::ui::fileName(this, platform::ui::FileKind::AnyName, QString(),
                                  platform::ui::filterFromPairs(filterStr), sFileName, 1);
}

// The last 30 values of the INSERT, 14 texts and then 16 combos. They are matched to columns by
// position alone, so their order must follow the column list in store from sFather on.
platform::Params frmUser::familyAndListValues() const {
    platform::Params p{txtFather->text(), txtFAge->text(), txtFHeight->text(), txtFMP->text(),
                       txtMonth->text(),  txtMAge->text(), txtMHeight->text(), txtMMP->text(),
                       txtTC->text(),     txtCC->text(),   txtYZ->text(),      txtYT->text(),
                       txtWeight->text(), txtHeight->text()};
    for (int n = 1; n <= 16; ++n)
        p << cmb(n)->currentText();
    return p;
}

// The path is kept even if the picture cannot be loaded, without a message here; save tests the
// file again and refuses it then.
void frmUser::setCapturedPhoto(const QString& path) {
    txtPhoto->setText(path);
    QPixmap pic(path);
    if (!pic.isNull())
        imgPhoto->setPixmap(pic);
}

// The request is shared state, so the form's name and the form itself are entered before the
// window opens.
void frmUser::cmdPhotoCam_Click() {
    auto& req = childEditorRequest();
    req.camComeFrom = formName();
    req.host = this;
    showCamForChildWindow();
}

void frmUser::cmdClearPhoto_Click() {
    // Marks a cleared photo. save treats it like an empty path and stores an empty sPic.
    txtPhoto->setText(QStringLiteral("no"));
    imgPhoto->clear();
}

void frmUser::cmdSelect_Click(int index) {
    auto& req = childEditorRequest();
    req.host = this;
    const char* editor = "frmData";
    // Combo 2, the kindergarten, has an editor of its own. The others share one, which is told by
    // the index whose entries to edit.
    if (index == 2) {
        req.schoolComeFrom = formName();
        editor = "frmSchool";
    } else {
        req.dataComeFrom = formName();
        req.dataFromIndex = index;
    }
    // With no editors, or none under this name, the click ends without opening anything.
    const auto* f = variant_.editors ? variant_.editors->find(QLatin1String(editor)) : nullptr;
    if (!f)
        return;
    (*f)();
    // The editor is modal: once it is closed, the combos of the edited list
    // show its entries again, keeping the texts they showed.
    try {
        // Goes by list, not by combo, so other combos that use the edited list are refreshed as
        // well.
        refillValueListCombos(*this, valueListOfCombo(index));
    } catch (const platform::AppError& e) {
        reportError(e, QStringLiteral("cmdSelect_Click"), formName());
    }
}

void frmUser::cmdCancel_Click() { reject(); }

void frmUser::cmdOK_Click() {
    // An error thrown anywhere in save ends here. The form is accepted only at the end of save, so
    // it stays open with the entries as they were. The locks held by store's local change object
    // are not kept across the message, as the stack is unwound first.
    try {
        save();
    } catch (const platform::AppError& e) {
        reportError(e, QStringLiteral("cmdOK_Click"), QStringLiteral("frmUser"));
    }
}

// Hands back the cleaned texts and leaves the boxes untouched. A number or name made of spaces
// alone counts as empty.
bool frmUser::cardNumberAndName(QString& no, QString& name) const {
    no = withoutSpaces(txtNo->text());
    name = withoutSpaces(txtName->text());
    if (no.isEmpty() || name.isEmpty()) {
        platform::ui::message(QStringLiteral("编(卡)号或姓名不得为空！"));
        return false;
    }
    return true;
}

// Each check that fails returns early and leaves the form open for correction; nothing is written
// before store is called.
void frmUser::save() {
    // A date or number typed that is none is not stored as the one shown.
    if (!platform::ui::commitForSave(this))
        return;
    QString no, name;
    // The order matters: the first call fills no and name, and the "||" makes sure that
    // columnValues reads them only afterwards.
    if (!cardNumberAndName(no, name) || !checkLengths(columnValues(no, name)))
        return;
    // Read after commitForSave, so that a date still being typed is taken into account.
    const QDate birthday = dtBirthday->date();

    // The photo is checked and named before the child's lock is taken: a
    // refusal is told with nothing held.
    QString photoName;
    // Both an empty path and "no" skip this block, which leaves photoName empty; store then copies
    // no file.
    const QString chosen = txtPhoto->text();
    if (!chosen.isEmpty() && chosen != QStringLiteral("no")) {
        // Only a readable picture is stored; anything else stays where it is.
        if (!isPicture(chosen)) {
            platform::ui::message(QStringLiteral("请正确选择图片！"));
            return;
        }
        // Creates missing parent folders too, and does no harm if the folder exists.
        QDir().mkpath(photoFolder());
        photoName = newPhotoFileName(chosen);
        // The generated name goes into a column like any typed text, so its length is checked as
        // well.
        if (!checkLengths({{QStringLiteral("照片文件名"), kRegister, QStringLiteral("sPic"), photoName}}))
            return;
    }

    // What the locked part says is said once its locks are gone.
    const QString refusal = store(no, name, birthday, chosen, photoName);
    // An empty text means the child was saved; anything else is the reason it was not.
    if (!refusal.isEmpty()) {
        platform::ui::message(refusal);
        return;
    }
    platform::ui::message(variant_.savedMessage);
    // Passes the name without its spaces, as it was stored. The picker searches for exactly this
    // text: "张 三" as typed would not find the stored "张三". The callback runs before the form
    // closes, so the list is ready when it does.
    if (variant_.saved)
        variant_.saved(name);
    accept();
}

// Returns an empty text on success and otherwise the message to show. It shows nothing itself,
// because its locks last until it returns; database errors leave it as exceptions.
QString frmUser::store(const QString& no, const QString& name, const QDate& birthday, const QString& chosen,
                       const QString& photoName) {
    auto& st = dbState();
    // 1 for "男" and 0 for any other text, an empty box included.
    const int sex = cmbSex->currentText() == QStringLiteral("男") ? 1 : 0;
    // The number's lock is held from the look-ups to the insert: no other
    // registration of the number runs in between, and a change of its
    // records cut short before is put back first (it would take the new
    // child's row away later). The lock of the name and birthday keeps a
    // registration of the same child under another number out as well.
    ChildChange change(no, {}, ChildAction::Registration);
    // Nothing may be looked up or written unless the number's lock was obtained.
    if (!change.held())
        return change.busyText(QStringLiteral("这次没有保存。"));
    if (!change.lockRegisterEntry(name, birthday))
        return QStringLiteral("此编(卡)号的记录正在别处修改，还没有完成，这次没有保存。请稍后再试。");
    // A card number belongs to one child, so a single hit refuses the registration and names its
    // owner.
    st.lastSql = QStringLiteral("SELECT sName, dBirthday FROM childsjtab WHERE sNo = ?");
    st.dbRecordset.open(st.lastSql, st.dbConnection, {no});
    if (!st.dbRecordset.eof()) {
        const QString other = st.dbRecordset.field("sName").toString();
        const QString born = shortDateText(parseDateText(st.dbRecordset.field("dBirthday").toString()));
        // The shared recordset is closed on each way out, after the texts for the message have
        // been read from it.
        st.dbRecordset.close();
        return QStringLiteral("此编(卡)号已经分配，请换一个！分配给了“") + other + QStringLiteral("”(生日") + born +
               QStringLiteral(")。");
    }
    st.dbRecordset.close();

    // Name and birthday must both match: two children called 张三 born on different days can both be
    // registered.
    st.lastSql = QStringLiteral("SELECT sName, dBirthday FROM childsjtab WHERE sName = ? AND dBirthday = ?");
    st.dbRecordset.open(st.lastSql, st.dbConnection, {name, birthday});
    if (!st.dbRecordset.eof()) {
        const QString other = st.dbRecordset.field("sName").toString();
        const QString born = shortDateText(parseDateText(st.dbRecordset.field("dBirthday").toString()));
        st.dbRecordset.close();
        return QStringLiteral("儿童“") + other + QStringLiteral("”(生日") + born +
               QStringLiteral(")已经存在，与你现在添加的这个应为同一人，无需重复添加。");
    }
    st.dbRecordset.close();

    // Lists 22 columns; the 16 combo columns follow in the loop. The parameters below are bound by
    // position and must keep this order.
    QString sql = QStringLiteral(
        "INSERT INTO childsjtab (sNo, sName, dBirthday, iSex, sTel, sAddr, sPic, dCreateDate, sFather, sFAge, "
        "sFHeight, sFMP, sMonth, sMAge, sMHeight, sMMP, sTC, sCC, sYZ, sYT, sWeight, sHeight");
    for (int n = 1; n <= 16; ++n)
        sql += QStringLiteral(", sCMB%1").arg(n);
    sql += QStringLiteral(") VALUES (?");
    // The first question mark is already written, so the loop adds 37 more and makes 38, one for
    // each of the 22 + 16 columns.
    for (int n = 1; n < 22 + 16; ++n)
        sql += QStringLiteral(", ?");
    sql += QStringLiteral(")");
    // The first eight values, sNo to dCreateDate; the next line adds the other 30.
    platform::Params p{no, name, birthday, sex, txtTel->text(), txtAddr->text(), photoName, dtCreateDate->date()};
    p << familyAndListValues();
    bool copied = true;
    // The journal row names the new photo before the file is copied: a
    // change cut short anywhere is put back with the file, so no file is
    // left that no row names.
    const std::optional<QString> refused =
        change.apply(ChangeScope{ChangeScope::Kind::WholeChild, no, {}, {}, {}, photoName}, ReadRecords::newChild(no), {},
                     [&] {
                         // QFile::copy never replaces an existing file.
                         if (!photoName.isEmpty() && !QFile::copy(chosen, photoFolder() + photoName)) {
                             // Leaves before the INSERT, so no row names a photo that was not
                             // copied. The flag carries the failure out of the callback, which
                             // returns nothing.
                             copied = false;
                             return;
                         }
                         // After the copy, so the row appears only once its picture is in the
                         // folder.
                         runChangeStatement(sql, p);
                     });
    // A refusal by apply comes with its own text and is passed on first; the failed copy is looked
    // at after it.
    if (refused)
        return *refused;
    if (!copied)
        return QStringLiteral("照片保存失败，儿童资料未保存！");
    // The empty text tells save that the child is stored.
    return {};
}

}  // namespace common
