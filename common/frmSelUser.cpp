#include "common/frmSelUser.h"

#include "common/dbstate.h"
#include "common/errors.h"
#include "common/frmUser.h"
#include "common/listsupport.h"
#include "common/pictures.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/grid/grid.h"
#include "platform/ui/ui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace common {

frmSelUser::frmSelUser(ChildPickerOpener* opener, QWidget* parent) : QDialog(parent), opener_(opener) {
    setWindowTitle(QStringLiteral("选择儿童--双击某个儿童也可选中"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(581, 327);

    frameSearch = new QGroupBox(QStringLiteral("检索"), this);
    txtNo = new QLineEdit(frameSearch);
    txtNo->setFixedWidth(110);
    cmdSKOldNo = new QToolButton(frameSearch);
    cmdSKOldNo->setToolTip(QStringLiteral("刷卡"));
    showPicture(cmdSKOldNo, Picture::SwipeCard);
    txtName = new QLineEdit(frameSearch);
    txtName->setFixedWidth(90);
    cmdSearch = new QPushButton(QStringLiteral("检索"), frameSearch);
    cmdSearch->setToolTip(QStringLiteral("检索"));
    showPicture(cmdSearch, Picture::Search);
    {
        auto* h = new QHBoxLayout(frameSearch);
        h->addWidget(new QLabel(QStringLiteral("编(卡)号")));
        h->addWidget(txtNo);
        h->addWidget(cmdSKOldNo);
        h->addWidget(new QLabel(QStringLiteral("姓名")));
        h->addWidget(txtName);
        h->addWidget(cmdSearch);
    }
    cmdOK = new QPushButton(QStringLiteral("选定"), this);
    cmdOK->setToolTip(QStringLiteral("选定某个儿童--双击某行也可选定"));
    cmdClear = new QPushButton(QStringLiteral("清空"), this);
    cmdCancel = new QPushButton(QStringLiteral("关闭"), this);
    cmdAdd = new QPushButton(QStringLiteral("创建儿童"), this);
    const bool registers = opener_ && opener_->offersRegistration();
    cmdAdd->setVisible(registers);
    cmdSKOldNo->setVisible(!opener_ || opener_->offersCardReader());
    gridChild = new platform::Grid(this);
    gridChild->setFixedSize(561, 265);

    auto* top = new QHBoxLayout;
    top->addWidget(frameSearch);
    top->addWidget(cmdOK);
    top->addWidget(cmdClear);
    top->addWidget(cmdCancel);
    if (registers)
        top->addWidget(cmdAdd);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 4, 6, 6);
    main->addLayout(top);
    main->addWidget(gridChild);

    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(gridChild, &platform::Grid::doubleClicked, this, [this](int, int) { cmdOK_Click(); });

    platform::ui::fixDesignedSize(this, 581, 327);
    Form_Load();
}

void frmSelUser::Form_Load() {
    gridChild->setCols(7);
    gridChild->setRows(1);
    const char* headers[7] = {"", "编(卡)号", "名称", "性别", "出生日期", "电话", "id"};
    for (int c = 0; c < 7; ++c)
        gridChild->setCellText(0, c, QString::fromUtf8(headers[c]));
    gridChild->setColumnWidth(0, 10);
    for (int c = 1; c <= 5; ++c) {
        gridChild->setColumnWidth(c, 100);
        gridChild->setColumnLocked(c);
    }
    gridChild->setColumnWidth(6, 0);
    gridChild->setColumnLocked(6);
}

void frmSelUser::cmdSearch_Click() {
    auto& st = dbState();
    try {
        gridChild->clearRows();
        QString sql = QStringLiteral("SELECT id, sNo, sName, iSex, dBirthday, sTel FROM childsjtab WHERE id <> 0");
        platform::Params p;
        if (!txtNo->text().isEmpty()) {
            sql += QStringLiteral(" AND sNo LIKE CONCAT(?, '%') ESCAPE '|'");
            p << likeLiteral(txtNo->text());
        }
        if (!txtName->text().isEmpty()) {
            sql += QStringLiteral(" AND sName LIKE CONCAT('%', ?, '%') ESCAPE '|'");
            p << likeLiteral(txtName->text());
        }
        sql += QStringLiteral(" ORDER BY sName, dBirthday");
        st.lastSql = sql;
        st.dbRecordset.open(sql, st.dbConnection, p);
        const int count = recordCount(st.dbRecordset);
        gridChild->setRows(count + 1);
        for (int r = 1; !st.dbRecordset.eof(); ++r, st.dbRecordset.moveNext()) {
            auto& rs = st.dbRecordset;
            gridChild->setCellText(r, 1, rs.field("sNo").toString());
            gridChild->setCellText(r, 2, rs.field("sName").toString());
            gridChild->setCellText(r, 3, sexText(QString::number(toInt(rs.field("iSex")))));
            const QDate born = parseDateText(rs.field("dBirthday").toString());
            gridChild->setCellText(r, 4, born.isValid() ? born.toString(QStringLiteral("yyyy-MM-dd")) : QString());
            gridChild->setCellText(r, 5, rs.field("sTel").toString());
            gridChild->setCellText(r, 6, rs.field("id").toString());
        }
        st.dbRecordset.close();
    } catch (const platform::AppError& e) {
        st.dbRecordset.close();
        reportError(e, QStringLiteral("cmdSearch_Click"), QStringLiteral("frmSelUser"));
    }
}

void frmSelUser::cmdOK_Click() {
    const int r = gridChild->currentRow();
    int id = 0;
    if (r >= 1) {
        try {
            id = toInt(gridChild->cellText(r, 6));
        } catch (const platform::AppError&) {
            id = 0;
        }
    }
    if (r < 1 || id < 1) {
        platform::ui::message(QStringLiteral("您还没有选择一个儿童!"));
        return;
    }
    PickedChild child;
    child.sNo = gridChild->cellText(r, 1);
    child.sName = gridChild->cellText(r, 2);
    child.sex = gridChild->cellText(r, 3);
    child.birthday = parseDateText(gridChild->cellText(r, 4));
    child.sTel = gridChild->cellText(r, 5);
    if (opener_)
        opener_->takeChild(child);
    sComeFrom.clear();
    accept();
}

void frmSelUser::cmdCancel_Click() {
    sComeFrom.clear();
    reject();
}

void frmSelUser::cmdClear_Click() {
    if (opener_)
        opener_->clearChild();
    reject();
}

void frmSelUser::cmdAdd_Click() {
    // The form tells the picker its new child's name and has it search, so
    // the list shows the child once the form is closed.
    ChildFormVariant variant = ChildFormVariant::forPicker();
    variant.saved = [this](const QString& name) {
        txtName->setText(name);
        searchET();
    };
    frmUser w(variant, this);
    platform::ui::execDialog(w);
}

void showChildPicker(const QString& comeFrom, ChildPickerOpener& opener, QWidget* parent) {
    frmSelUser::sComeFrom = comeFrom;
    frmSelUser w(&opener, parent);
    platform::ui::execDialog(w);
}

}  // namespace common
