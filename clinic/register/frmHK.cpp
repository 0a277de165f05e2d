#include "clinic/register/frmHK.h"

#include "clinic/core/state.h"
#include "common/childrecords/childchange.h"
#include "common/childregister.h"
#include "clinic/register/register.h"
#include "common/errors.h"
#include "common/fieldlimits.h"
#include "common/pictures.h"
#include "platform/base/apperror.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace clinic {

namespace {

QString withoutSpaces(QString text) { return text.remove(QLatin1Char(' ')); }

// Disabled, the boxes keep black text: the picked child is read there, only
// not edited.
const QString kPickerOnly = QStringLiteral("background-color: rgb(192, 192, 255); color: black;");

// True when a row of the table carries the card number.
bool numberUsedIn(const QString& table, const QString& no) {
    auto& st = state();
    st.lastSql = QStringLiteral("SELECT sNo FROM ") + table + QStringLiteral(" WHERE sNo = ? LIMIT 1");
    st.dbRecordset.open(st.lastSql, st.dbConnection, {no});
    const bool found = !st.dbRecordset.eof();
    st.dbRecordset.close();
    return found;
}

}  // namespace

frmHK::frmHK(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("换卡或补卡"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(395, 229);

    frameOld = new QGroupBox(QStringLiteral("先根据老卡号或儿童姓名等找到换卡前信息"), this);
    txtOldNo = new QLineEdit(frameOld);
    cmdSKOldNo = new QToolButton(frameOld);
    cmdSKOldNo->setToolTip(QStringLiteral("刷卡"));
    common::showPicture(cmdSKOldNo, common::Picture::SwipeCard);
    cmdSelOldNo = new QToolButton(frameOld);
    cmdSelOldNo->setToolTip(QStringLiteral("选择卡号"));
    common::showPicture(cmdSelOldNo, common::Picture::PickCard);
    txtName = new QLineEdit(frameOld);
    txtBirthday = new platform::ui::DatePicker(frameOld);
    cmbSex = new QComboBox(frameOld);
    cmbSex->setEditable(true);
    // Only the picker fills these.
    for (QWidget* w : std::initializer_list<QWidget*>{txtOldNo, txtName, cmbSex}) {
        w->setStyleSheet(kPickerOnly);
        w->setEnabled(false);
    }
    txtOldNo->setReadOnly(true);
    txtName->setReadOnly(true);
    {
        auto* g = new QGridLayout(frameOld);
        g->addWidget(new QLabel(QStringLiteral("老卡号")), 0, 0);
        auto* h = new QHBoxLayout;
        h->addWidget(txtOldNo);
        h->addWidget(cmdSKOldNo);
        h->addWidget(cmdSelOldNo);
        g->addLayout(h, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("儿童姓名")), 0, 2);
        g->addWidget(txtName, 0, 3);
        g->addWidget(new QLabel(QStringLiteral("出生日期")), 1, 0);
        g->addWidget(txtBirthday, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("性别")), 1, 2);
        g->addWidget(cmbSex, 1, 3);
    }
    frameNew = new QGroupBox(QStringLiteral("新卡号"), this);
    txtNewNo = new QLineEdit(frameNew);
    common::limitToColumn(txtNewNo, QStringLiteral("childsjtab"), QStringLiteral("sNo"));
    cmdSKNewNo = new QToolButton(frameNew);
    cmdSKNewNo->setToolTip(QStringLiteral("刷卡"));
    common::showPicture(cmdSKNewNo, common::Picture::SwipeCard);
    cmdAutoNewNo = new QToolButton(frameNew);
    cmdAutoNewNo->setToolTip(QStringLiteral("自动生成一个编号"));
    common::showPicture(cmdAutoNewNo, common::Picture::NewNumber);
    {
        auto* h = new QHBoxLayout(frameNew);
        h->addWidget(txtNewNo);
        h->addWidget(cmdSKNewNo);
        h->addWidget(cmdAutoNewNo);
        h->addStretch();
    }
    cmdOK = new QPushButton(QStringLiteral("确认"), this);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(frameOld);
    main->addWidget(frameNew);
    main->addLayout(buttons);

    connect(cmdSelOldNo, &QToolButton::clicked, this, [this] { cmdSelOldNo_Click(); });
    connect(cmdAutoNewNo, &QToolButton::clicked, this, [this] { cmdAutoNewNo_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    platform::ui::fixDesignedSize(this, 395, 229);
}

void frmHK::cmdSelOldNo_Click() {
    showChildPicker(QStringLiteral("frmhk_seloldno"), ChildPickerTarget{txtOldNo, txtName, cmbSex, txtBirthday}, this);
    pickedNo_ = withoutSpaces(txtOldNo->text());
    picked_ = common::ReadRecords();
    if (pickedNo_.isEmpty())
        return;
    try {
        picked_ = common::ReadRecords::ofChild(pickedNo_);
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("cmdSelOldNo_Click"), QStringLiteral("frmHK"));
    }
}

void frmHK::cmdAutoNewNo_Click() {
    try {
        txtNewNo->setText(common::nextCardNo());
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("cmdAutoNewNo_Click"), QStringLiteral("frmHK"));
    }
}

void frmHK::cmdCancel_Click() { reject(); }

void frmHK::cmdOK_Click() {
    if (!platform::ui::commitForSave(this))
        return;
    std::optional<QString> refused;
    try {
        refused = changeCard();
    } catch (const platform::AppError& e) {
        state().dbRecordset.close();
        refused = QStringLiteral("更换失败！") + e.description();
    }
    // Told once the children's locks are let go: a message left open never
    // keeps the children from another program.
    if (refused) {
        if (!refused->isEmpty())
            platform::ui::message(*refused);
        return;
    }
    platform::ui::message(QStringLiteral("更换成功！"));
    accept();
}

std::optional<QString> frmHK::changeCard() {
    const QString oldNo = withoutSpaces(txtOldNo->text());
    const QString newNo = withoutSpaces(txtNewNo->text());
    if (oldNo.isEmpty() || newNo.isEmpty())
        return QStringLiteral("老编(卡)号与新编(卡)号都不能为空！");
    if (!common::checkLengths({{QStringLiteral("新编(卡)号"), QStringLiteral("childsjtab"), QStringLiteral("sNo"), newNo}}))
        return QString();
    if (oldNo.compare(newNo, Qt::CaseInsensitive) == 0)
        return QStringLiteral("新编(卡)号与老编(卡)号相同，无需进行更换设置！");
    // Both children's locks are held from the look-ups to the last
    // statement: no change of either runs in between, and one cut short
    // before is put back first. A refusal is returned and told once the
    // locks are let go.
    common::ChildChange change(oldNo, newNo, common::ChildAction::CardChange);
    if (!change.held())
        return change.busyText(QStringLiteral("这次没有更换。"));
    // The child picked, when it was picked under this number (told where it
    // went when it went since); else the child under the number now.
    const common::ReadRecords read = oldNo == pickedNo_ ? picked_ : common::ReadRecords::ofChild(oldNo);
    common::ChangeWords words;
    words.notDone = QStringLiteral("这次没有更换。");
    words.gone = [](const common::ChildWhereabouts& where) {
        return QStringLiteral("老编(卡)号未找到！") +
               (where.state == common::ChildWhereabouts::State::NeverRegistered ? QString() : where.reason());
    };
    // The records move first and the child last, whole or not at all: a
    // change cut short (the server or the program gone) is put back, the
    // child and its records under the old number. Check-up results or
    // vaccinations left under the new number (of a child deleted long ago)
    // would otherwise become this child's.
    bool taken = false;
    const std::optional<QString> refused =
        change.apply(common::ChangeScope{common::ChangeScope::Kind::WholeChild, oldNo, newNo, {}, {}, {}}, read, words,
                     [&] {
                         taken = numberUsedIn(QStringLiteral("childsjtab"), newNo) ||
                                 numberUsedIn(QStringLiteral("checkbodysjtab"), newNo) ||
                                 numberUsedIn(QStringLiteral("jk_yfjz_tab"), newNo);
                         if (taken)
                             return;
                         for (const QString& table : {QStringLiteral("checkbodysjtab"), QStringLiteral("jk_yfjz_tab"),
                                                      QStringLiteral("childsjtab")})
                             common::runChangeStatement(QStringLiteral("UPDATE ") + table +
                                                            QStringLiteral(" SET sNo = ? WHERE sNo = ?"),
                                                        {newNo, oldNo});
                     });
    if (refused)
        return *refused;
    if (taken)
        return QStringLiteral("新编(卡)号已经被分配！");
    return std::nullopt;
}

void showFrmHK() {
    frmHK w;
    platform::ui::execDialog(w);
}

}  // namespace clinic
