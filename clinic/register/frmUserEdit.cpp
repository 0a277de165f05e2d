#include "clinic/register/frmUserEdit.h"

#include "clinic/core/state.h"
#include "clinic/register/register.h"
#include "common/childrecords/childchange.h"
#include "common/errors.h"
#include "common/fieldlimits.h"
#include "common/pictures.h"
#include "common/schema.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/db/value.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/ui.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

namespace clinic {

namespace {

QString withoutSpaces(QString text) { return text.remove(QLatin1Char(' ')); }

// A stored photo name is a plain file name inside the photo folder.
QString photoPath(const QString& name) {
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QStringLiteral("..") || name == QStringLiteral("."))
        return {};
    return QDir::cleanPath(common::photoFolder() + name);
}

QDate dateOf(const platform::Value& v) {
    if (v.isNull())
        return {};
    return common::parseDateText(v.toString());
}

// The words of the window's changes: a child no longer under the number
// is named so; one never registered there is not found.
common::ChangeWords wordsOf(const QString& notDone, const QString& ask) {
    common::ChangeWords words;
    words.notDone = notDone;
    words.ask = ask;
    words.gone = [notDone](const common::ChildWhereabouts& where) {
        if (where.state == common::ChildWhereabouts::State::NeverRegistered)
            return QStringLiteral("未找到指定编(卡)号的儿童！");
        return where.reason() + notDone;
    };
    return words;
}

}  // namespace

frmUserEdit::frmUserEdit(QWidget* parent) : common::frmUser(childFormVariant(), parent) {
    setWindowTitle(QStringLiteral("儿童档案修改"));
    setFixedSize(720, 434);

    // The commands that register differ here: take them over.
    for (QObject* sender : std::initializer_list<QObject*>{cmdOK, cmdAutoNo})
        disconnect(sender, nullptr, this, nullptr);

    cmdSearchNo = cmdAutoNo;
    cmdSearchNo->setObjectName(QStringLiteral("cmdSearchNo"));
    cmdSearchNo->setToolTip(QStringLiteral("检索"));
    common::showPicture(cmdSearchNo, common::Picture::Search);
    cmdSearch = new QPushButton(QStringLiteral("查  找"), this);
    cmdDel = new QPushButton(QStringLiteral("删   除"), this);
    // The registration window's top row holds 保存 and 取消: 查找 goes first,
    // 删除 between them.
    if (auto* main = qobject_cast<QBoxLayout*>(layout()))
        if (auto* top = qobject_cast<QBoxLayout*>(main->itemAt(0)->layout())) {
            top->insertWidget(0, cmdSearch);
            top->insertWidget(2, cmdDel);
        }

    // Only an opener or the picker sets the card number.
    // Disabled, yet read: black text on the light blue.
    txtNo->setStyleSheet(QStringLiteral("background-color: rgb(192, 192, 255); color: black;"));
    txtNo->setEnabled(false);
    txtNo->setReadOnly(true);
    // A card number that is set, never typed, is taken whole.
    txtNo->setMaxLength(32767);

    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdSearchNo, &QToolButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(txtNo, &QLineEdit::textChanged, this, [this] { txtNo_Change(); });

    platform::ui::fixDesignedSize(this, 720, 434);
    Form_Load();
}

void frmUserEdit::Form_Load() {
    // The registration window has filled the lists; editing applies none of
    // its remembered defaults.
    for (int n = 1; n <= 16; ++n)
        cmb(n)->setEditText(QString());
    cmbSex->setEditText(QString());
    txtPhoto->clear();
}

void frmUserEdit::txtNo_Change() {
    try {
        load();
    } catch (const platform::AppError& e) {
        state().dbRecordset.close();
        common::reportError(e, QStringLiteral("txtNo_Change"), QStringLiteral("frmUserEdit"));
    }
}

void frmUserEdit::load() {
    auto& st = state();
    const QString no = withoutSpaces(txtNo->text());
    // The version in the same statement as the values shown: what a save
    // replaces is compared with exactly what the window read.
    // Nothing of the child read yet: a save asks before it replaces what
    // stands under the number.
    read_ = common::ReadRecords::registerRead(no, QString());
    st.lastSql = QStringLiteral("SELECT c.*, %1 AS sVersion FROM childsjtab c WHERE c.sNo = ?")
                     .arg(common::registerVersionSql(QStringLiteral("v"), QStringLiteral("c.sNo")));
    st.dbRecordset.open(st.lastSql, st.dbConnection, {no});
    auto& rs = st.dbRecordset;
    if (rs.eof()) {
        rs.close();
        platform::ui::message(QStringLiteral("未找到编(卡)号为") + no + QStringLiteral("的儿童信息。"));
        return;
    }
    auto text = [&rs](const char* column) {
        return rs.field(QLatin1String(column)).toString();
    };
    common::showWhole(txtName, text("sName"));
    int sex = 0;
    try {
        sex = common::toInt(rs.field("iSex"));
    } catch (const platform::AppError&) {
        sex = 0;
    }
    cmbSex->setEditText(sex == 1 ? QStringLiteral("男") : QStringLiteral("女"));
    if (const QDate d = dateOf(rs.field("dBirthday")); d.isValid())
        dtBirthday->setDate(d);
    if (const QDate d = dateOf(rs.field("dCreateDate")); d.isValid())
        dtCreateDate->setDate(d);
    const std::pair<QLineEdit*, const char*> fields[] = {
        {txtFather, "sFather"}, {txtFAge, "sFAge"},     {txtFHeight, "sFHeight"}, {txtFMP, "sFMP"},
        {txtMonth, "sMonth"},   {txtMAge, "sMAge"},     {txtMHeight, "sMHeight"}, {txtMMP, "sMMP"},
        {txtTel, "sTel"},       {txtAddr, "sAddr"},     {txtTC, "sTC"},           {txtCC, "sCC"},
        {txtYZ, "sYZ"},         {txtYT, "sYT"},         {txtWeight, "sWeight"},   {txtHeight, "sHeight"}};
    for (const auto& [edit, column] : fields)
        common::showWhole(edit, text(column));
    // A photo chosen for the child shown before and not saved belongs to that
    // child: the one loaded now keeps its stored photo until a new choice.
    txtPhoto->clear();
    const QString pic = text("sPic");
    if (pic.isEmpty()) {
        imgPhoto->clear();
    } else {
        const QPixmap shown(photoPath(pic));
        if (!shown.isNull())
            imgPhoto->setPixmap(shown);
    }
    for (int n = 1; n <= 16; ++n)
        common::showWhole(cmb(n), text(QStringLiteral("sCMB%1").arg(n).toLatin1().constData()));
    read_ = common::ReadRecords::registerRead(no, text("sVersion"));
    rs.close();
}

void frmUserEdit::cmdSearch_Click() {
    showChildPicker(QStringLiteral("frmUserEdit"), ChildPickerTarget{txtNo, {}, {}, {}}, this);
}

void frmUserEdit::delFile(const QString& sFileName) {
    const QString path = photoPath(sFileName);
    if (!path.isEmpty())
        QFile::remove(path);
}

void frmUserEdit::cmdOK_Click() {
    try {
        save();
    } catch (const platform::AppError& e) {
        state().dbRecordset.close();
        platform::ui::message(QStringLiteral("更新失败！") + e.description());
    }
}

void frmUserEdit::save() {
    if (!platform::ui::commitForSave(this))
        return;
    QString no, name;
    if (!cardNumberAndName(no, name))
        return;
    // The card number is the stored one; every other text must fit.
    QList<common::ColumnValue> values = columnValues(no, name);
    values.removeFirst();
    if (!common::checkLengths(values))
        return;
    // The photo is checked and named before the child's lock is taken: a
    // refusal is told with nothing held.
    const QString chosen = txtPhoto->text();
    QString newPhoto;
    if (!chosen.isEmpty() && chosen != QStringLiteral("no")) {
        if (QImage(chosen).isNull()) {
            platform::ui::message(QStringLiteral("请正确选择图片！"));
            return;
        }
        QDir().mkpath(common::photoFolder());
        newPhoto = common::newPhotoFileName(chosen);
        if (!common::checkLengths({{QStringLiteral("照片文件名"), QStringLiteral("childsjtab"), QStringLiteral("sPic"), newPhoto}}))
            return;
    }
    // What the locked part says is said once its locks are gone.
    if (const std::optional<QString> said = store(no, name, chosen, newPhoto); said)
        platform::ui::message(*said);
}

std::optional<QString> frmUserEdit::store(const QString& no, const QString& name, const QString& chosen,
                                          const QString& newPhoto) {
    auto& st = state();
    const QDate birthday = dtBirthday->date();
    const int sex = cmbSex->currentText() == QStringLiteral("男") ? 1 : 0;

    // The child's lock is held from the look-ups to the update: no other
    // change of the child runs in between, and one cut short before is put
    // back first. The change checks that the child and its register rows
    // are still what the window read. The lock of the name and birthday
    // keeps a registration or edit that gives another child the same ones
    // out. The journal row names the new photo before the file is copied:
    // put back, the change takes it away with the row of before. Once the
    // row names it, the old photo goes.
    common::ChildChange change(no, {}, common::ChildAction::Edit);
    if (!change.held())
        return change.busyText(QStringLiteral("这次没有更新。"));
    std::optional<QString> refusal;
    bool copied = true;
    bool photoChanges = false;
    QString oldPhoto;
    common::ReadRecords stored;
    const std::optional<QString> refused = change.apply(
        common::ChangeScope{common::ChangeScope::Kind::WholeChild, no, {}, {}, {}, newPhoto}, read_,
        wordsOf(QStringLiteral("这次没有保存。"), QStringLiteral("是否覆盖？")), [&] {
            if (!change.lockRegisterEntry(name, birthday)) {
                refusal = QStringLiteral("该儿童的记录正在别处修改，还没有完成，这次没有更新。请稍后再试。");
                return;
            }
            st.lastSql = QStringLiteral("SELECT sPic FROM childsjtab WHERE sNo = ?");
            st.dbRecordset.open(st.lastSql, st.dbConnection, {no});
            oldPhoto = st.dbRecordset.eof() ? QString() : st.dbRecordset.field("sPic").toString();
            st.dbRecordset.close();

            st.lastSql =
                QStringLiteral("SELECT sName, dBirthday FROM childsjtab WHERE sName = ? AND dBirthday = ? AND sNo <> ?");
            st.dbRecordset.open(st.lastSql, st.dbConnection, {name, birthday, no});
            if (!st.dbRecordset.eof()) {
                const QString other = st.dbRecordset.field("sName").toString();
                const QString born = common::shortDateText(dateOf(st.dbRecordset.field("dBirthday")));
                st.dbRecordset.close();
                refusal = QStringLiteral("儿童“") + other + QStringLiteral("”(生日") + born +
                          QStringLiteral(")已经存在，但是与此编(卡)号不一样。请检查。");
                return;
            }
            st.dbRecordset.close();

            photoChanges = !newPhoto.isEmpty() || (chosen == QStringLiteral("no") && !oldPhoto.isEmpty());
            QString sql = QStringLiteral(
                "UPDATE childsjtab SET sName = ?, dBirthday = ?, iSex = ?, sTel = ?, sAddr = ?, dCreateDate = ?, "
                "sFather = ?, sFAge = ?, sFHeight = ?, sFMP = ?, sMonth = ?, sMAge = ?, sMHeight = ?, sMMP = ?, "
                "sTC = ?, sCC = ?, sYZ = ?, sYT = ?, sWeight = ?, sHeight = ?");
            for (int n = 1; n <= 16; ++n)
                sql += QStringLiteral(", sCMB%1 = ?").arg(n);
            if (photoChanges)
                sql += QStringLiteral(", sPic = ?");
            sql += QStringLiteral(" WHERE sNo = ?");
            platform::Params p{name, birthday, sex, txtTel->text(), txtAddr->text(), dtCreateDate->date()};
            p << familyAndListValues();
            if (photoChanges)
                p << newPhoto;
            p << no;
            // QFile::copy never replaces an existing file.
            if (!newPhoto.isEmpty() && !QFile::copy(chosen, common::photoFolder() + newPhoto)) {
                copied = false;
                return;
            }
            common::runChangeStatement(sql, p);
            stored = common::ReadRecords::ofChild(no);
            stored.readRegister();
        });
    if (refused)
        return refused->isEmpty() ? std::nullopt : refused;
    if (refusal)
        return refusal;
    if (!copied)
        return QStringLiteral("照片保存失败，儿童资料未保存！");
    // The next save replaces what this one stored without a question.
    read_ = stored;
    if (photoChanges)
        delFile(oldPhoto);
    return QStringLiteral("更新成功！");
}

void frmUserEdit::cmdDel_Click() {
    if (txtNo->text().isEmpty()) {
        platform::ui::message(QStringLiteral("请先选定一个儿童！"));
        return;
    }
    if (platform::ui::message(QStringLiteral("删除此儿童及其各次体检数据，删除后不能恢复，你确定要删除吗？"),
                              platform::ui::Buttons::YesNo, QStringLiteral("重要提示")) != platform::ui::Answer::Yes)
        return;
    std::optional<QString> said;
    try {
        said = remove();
    } catch (const platform::AppError& e) {
        platform::ui::message(QStringLiteral("删除失败！") + e.description());
        return;
    }
    if (said)
        platform::ui::message(*said);
}

std::optional<QString> frmUserEdit::remove() {
    const QString no = txtNo->text();
    // Under the child's lock, whole or not at all: a change of the child cut
    // short before is put back first (it would bring the rows back after
    // the delete), and one still under way elsewhere is waited for.
    common::ChildChange change(no, {}, common::ChildAction::ChildDelete);
    if (!change.held())
        return change.busyText(QStringLiteral("这次没有删除。"));
    const std::optional<QString> refused = change.apply(
        common::ChangeScope{common::ChangeScope::Kind::WholeChild, no, {}, {}, {}, {}}, read_,
        wordsOf(QStringLiteral("这次没有删除。"), QStringLiteral("是否仍要删除？")), [&] {
            for (const QString& table :
                 {QStringLiteral("checkbodysjtab"), QStringLiteral("jk_yfjz_tab"), QStringLiteral("childsjtab")})
                common::runChangeStatement(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE sNo = ?"),
                                           {no});
        });
    if (refused)
        return refused->isEmpty() ? std::nullopt : refused;
    read_ = common::ReadRecords::registerRead(no, QString());
    return QStringLiteral("删除成功！");
}

void showFrmUserEdit(const QString& cardNo) {
    frmUserEdit w;
    if (!cardNo.isEmpty())
        w.txtNo->setText(cardNo);
    platform::ui::execDialog(w);
}

}  // namespace clinic
