/*
 * Runs a window that lists the children of one class at one check-up session and lets the user
 * enter, grade and store each child's results in a grid. Choosing a child first saves any pending
 * change of the previous one, then reads the stored rows once and fills both the grid and a
 * version text from that reading. A changed value is graded again at once, while edits only set
 * flags until a button, a loss of focus, a change of child or closing the window runs the save.
 * The save replaces the shown items' rows and compares the version text with what is stored by
 * then. The flags loading_ and saving_ keep the window's own cell, list and focus changes from
 * being taken for the user's.
 */
#include "vision/screening/frmTJGrid.h"

#include "common/acuity.h"
#include "common/errors.h"
#include "common/healthitems.h"
#include "common/twips.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "platform/ui/ui.h"
#include "vision/core/classcache.h"
#include "vision/core/frmWEB.h"
#include "vision/core/frmWEB_C.h"
#include "vision/core/localchange.h"
#include "vision/core/localtables.h"
#include "vision/core/notation.h"
#include "vision/core/state.h"
#include "vision/screening/modHealth.h"
#include "vision/screening/modHealthItem.h"
#include "vision/screening/modPub.h"
#include "vision/screening/valuetext.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTimer>

namespace vision {

using platform::AppError;

namespace {

const QString kModule = QStringLiteral("mod_jk_tj");
const QString kForm = QStringLiteral("frmTjGrid");
// Appended to a list entry by setClassStudent and cut out again by setStudentCheckHave, so both
// must use this one text.
const QString kNotTested = QStringLiteral("(未测)");

// The grid's columns.
enum : int { colName = 1, colValue = 2, colResult = 3, colChange = 4, colCure = 5, colAdvice = 6, colId = 7 };

// Gives the rows of a session of type 4, whose items are fixed here instead of being read from the
// session's item table. The order of the list is the order on screen, so item 12 stands in grid
// row 1 and item 11 in row 2, unless the catalogue lacks or hides one.
const QList<int>& visionRowOrder() {
    static const QList<int> ids = {12, 11, 131, 129, 132, 130, 148, 147};
    return ids;
}

bool isAcuity(int id) { return id == 11 || id == 12; }
bool isSphere(int id) { return id == 129 || id == 131; }
bool isCylinder(int id) { return id == 130 || id == 132; }

// Decides from the wording of the automatic grade, not from the measured value, so these texts
// must match the grade texts exactly. For item 11 "视力低常" gives true, while the same text for item
// 129 gives false because each kind of item has its own set. Items outside the three kinds give
// false.
bool resultNeedsCorrection(int id, const QString& result) {
    if (isAcuity(id))
        return result == QStringLiteral("视力低常") || result == QStringLiteral("视力异常");
    if (isSphere(id) || isCylinder(id)) {
        static const QStringList texts = {QStringLiteral("可疑"),     QStringLiteral("异常"),
                                          QStringLiteral("近视可疑"), QStringLiteral("近视异常"),
                                          QStringLiteral("远视可疑"), QStringLiteral("远视异常")};
        return texts.contains(result);
    }
    return false;
}

// Turns the text of the cure column into the stored code. "未知", "无需矫治" and an empty cell all
// become -1, so these three can't be told apart once they are stored.
int cureCode(const QString& text) {
    if (text == QStringLiteral("未矫治"))
        return 0;
    if (text == QStringLiteral("已矫治"))
        return 1;
    return -1;
}

// Takes position and size in twips and converts each to pixels, so the layout numbers in the
// constructor are all twips.
QWidget* place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(common::twipsToPx(left), common::twipsToPx(top), common::twipsToPx(width),
                   common::twipsToPx(height));
    return w;
}

// The caption is a narrow literal holding UTF-8, hence fromUtf8. An invalid colour such as
// QColor() sets no style sheet and leaves the button in its normal look.
QPushButton* button(QWidget* parent, const char* name, const char* caption, const QColor& back) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    if (back.isValid())
        b->setStyleSheet(QStringLiteral("background-color: %1;").arg(back.name()));
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QColor& fore = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    if (fore.isValid())
        l->setStyleSheet(QStringLiteral("color: %1;").arg(fore.name()));
    return l;
}

// The distinct phrases learned for an item, in ascending order.
QStringList learnedPhrases(int itemId) {
    // Uses dbRecordset2, which keeps a walk through the shared dbRecordset undisturbed. The
    // recordset is closed before it is opened because it is shared and an earlier user may have
    // left it open.
    VisionState& st = state();
    st.lastSql = QStringLiteral(
        "select distinct sInfo from checkbodysmalliteminfotab where iSmallId=? and sInfo is not null order by sInfo");
    QStringList phrases;
    st.dbRecordset2.close();
    st.dbRecordset2.open(st.lastSql, st.localConnection, {itemId});
    while (!st.dbRecordset2.eof()) {
        phrases << st.dbRecordset2.field(QStringLiteral("sInfo")).toString();
        st.dbRecordset2.moveNext();
    }
    st.dbRecordset2.close();
    return phrases;
}

// Adds the phrase to the item's learned ones unless it has it already, the
// case counting.
void learnPhrase(int itemId, const QString& phrase) {
    VisionState& st = state();
    st.lastSql = QStringLiteral("select id from checkbodysmalliteminfotab where iSmallId=? and sInfo=?");
    st.dbRecordset2.close();
    st.dbRecordset2.open(st.lastSql, st.localConnection, {itemId, phrase});
    // The answer is kept in a local because the recordset has to be closed before the insert, and
    // after closing it can no longer be asked.
    const bool known = !st.dbRecordset2.eof();
    st.dbRecordset2.close();
    if (known)
        return;
    st.lastSql = QStringLiteral("insert into checkbodysmalliteminfotab (iSmallId,sInfo) values (?,?)");
    st.localConnection.execute(st.lastSql, {itemId, phrase});
}

// The child's stored rows of a session, each item's in the order stored.
QList<frmTJGrid::StoredRow> readChildRows(int sessionId, int childId) {
    VisionState& st = state();
    QList<frmTJGrid::StoredRow> rows;
    // The order by rowid matters twice: readers take the first row of an item as the valid one,
    // and rowsVersion compares texts line by line, so an unstable order would look like a change
    // made elsewhere.
    st.lastSql = QStringLiteral(
        "select iSmallItemID,sValue,iCure,sJianKangJianYi,iSLModel from checkBodyAllTab where iMainID=? and iS_id=? "
        "order by iSmallItemID,rowid");
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.localConnection, {sessionId, childId});
    while (!st.dbRecordset.eof()) {
        rows.append({common::toInt(st.dbRecordset.field(QStringLiteral("iSmallItemID"))),
                     st.dbRecordset.field(QStringLiteral("sValue")), st.dbRecordset.field(QStringLiteral("iCure")),
                     st.dbRecordset.field(QStringLiteral("sJianKangJianYi")),
                     st.dbRecordset.field(QStringLiteral("iSLModel"))});
        st.dbRecordset.moveNext();
    }
    st.dbRecordset.close();
    return rows;
}

// The rows of the items a save replaces, every column as stored (an empty
// text and none told apart): equal texts, equal rows.
QString rowsVersion(const QList<frmTJGrid::StoredRow>& rows, const QList<int>& items) {
    // Each row gives one line of item number and its four columns. Rows of items outside the list
    // are skipped, so a change elsewhere to an item this window doesn't replace raises no question
    // on saving.
    QStringList lines;
    for (const frmTJGrid::StoredRow& r : rows)
        if (items.contains(r.item))
            lines << QString::number(r.item) + u' ' + versionPart(r.value) + versionPart(r.cure) + versionPart(r.advice) +
                         versionPart(r.notation);
    return lines.join(u'\n');
}

// Goes from the child's id to its class and from there to its place within the class, so callers
// need only the id. The result is a reference into the cached class, not a copy.
const childEntry& cachedChild(int childId) {
    VisionState& st = state();
    const classEntry& cls = st.classCache(findClassOfStudent(childId));
    return cls.children(findStudentInClass(childId));
}

}  // namespace

frmTJGrid::frmTJGrid(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTJGrid"));
    setWindowTitle(QStringLiteral("儿童体检登记和测评"));
    setFixedSize(common::twipsToPx(12525), common::twipsToPx(8745));

    labClass = label(this, "labClass", QString());
    place(labClass, 120, 0, 1695, 495);
    cmdPrint_c1 = button(this, "cmdPrint_c1", "班级体检列表", QColor(255, 192, 192));
    place(cmdPrint_c1, 120, 480, 1575, 375);
    cmdPrint_c = button(this, "cmdPrint_c", "班级体检报告", QColor());
    place(cmdPrint_c, 120, 960, 1575, 375);
    lstStudent = new QListWidget(this);
    lstStudent->setObjectName(QStringLiteral("lstStudent"));
    place(lstStudent, 120, 1440, 1695, 7080);
    labStudent = label(this, "labStudent", QString());
    place(labStudent, 1920, 120, 7335, 255);
    cmdPrint_s = button(this, "cmdPrint_s", "儿童体检报告", QColor(192, 255, 255));
    place(cmdPrint_s, 9360, 120, 1335, 375);
    Label1 = label(this, "Label1", QStringLiteral("生长发育评价和矫治："));
    place(Label1, 1920, 600, 1935, 255);
    combAllJZ = new QComboBox(this);
    combAllJZ->setObjectName(QStringLiteral("combAllJZ"));
    place(combAllJZ, 3840, 600, 1215, 300);
    combAllJZ->hide();
    cmdSave = button(this, "cmdSave", "保存", QColor(192, 192, 255));
    place(cmdSave, 9360, 600, 735, 375);
    // The outcome of a save names the child ("自动保存王 小明体检数据成功！"):
    // it stands on one line before the save button, where the verdict label
    // would stand, and the verdict label, which this window never fills,
    // takes the narrow place after the button.
    saveInfo = label(this, "saveInfo", QString(), QColor(192, 0, 0));
    saveInfo->setWordWrap(true);
    saveInfo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(saveInfo, 5160, 480, 4095, 495);
    labYYBL = label(this, "labYYBL", QString(), QColor(255, 0, 0));
    place(labYYBL, 10200, 480, 2295, 495);
    labJKJY = label(this, "labJKJY", QStringLiteral("整体健康建议："));
    place(labJKJY, 1920, 1080, 1335, 255);
    combJKJY = new QComboBox(this);
    combJKJY->setObjectName(QStringLiteral("combJKJY"));
    combJKJY->setEditable(true);
    combJKJY->setInsertPolicy(QComboBox::NoInsert);
    // Right of its label's seven characters, its right edge where it was.
    place(combJKJY, 3270, 1080, 8265, 300);
    Label2 = label(this, "Label2", QStringLiteral("若是修改体检数据，改完后需在旁边格子上点下。"), QColor(255, 0, 0));
    place(Label2, 3720, 1440, 6975, 255);
    FGrid = new platform::Grid(this);
    FGrid->setObjectName(QStringLiteral("FGrid"));
    place(FGrid, 1920, 1800, 10095, 6735);
    FGrid->setEnterMovesRight(true);
    // Loading the window: the header row alone.
    FGrid->setRows(1);
    FGrid->setCols(1);

    // A line of the forms' font is higher than the boxes were laid out for.
    platform::ui::fitEntryHeights(this);

    // Edits are found by comparison: fGridEnterCell notes a cell's text in sOldValue and
    // fGridCellEdited compares with it on leaving. The grid therefore has to report the cell left
    // before the one entered, or the old text would already be overwritten.
    connect(FGrid, &platform::Grid::currentCellChanged, this, &frmTJGrid::fGridEnterCell);
    connect(FGrid, &platform::Grid::comboDropDown, this, &frmTJGrid::fGridComboDropDown);
    connect(FGrid, &platform::Grid::cellChanged, this, &frmTJGrid::fGridCellChanged);
    connect(FGrid, &platform::Grid::cellLeft, this, &frmTJGrid::fGridCellEdited);
    connect(FGrid, &platform::Grid::focusLost, this, &frmTJGrid::FGrid_LostFocus);
    // This signal also fires when code changes the current row or clears the list, which is why
    // lstStudent_Click gives up at once while loading_ is set.
    connect(lstStudent, &QListWidget::currentRowChanged, this, [this] { lstStudent_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, &frmTJGrid::cmdSave_Click);
    connect(cmdPrint_c, &QPushButton::clicked, this, &frmTJGrid::cmdPrint_c_Click);
    connect(cmdPrint_c1, &QPushButton::clicked, this, &frmTJGrid::cmdPrint_c1_Click);
    connect(cmdPrint_s, &QPushButton::clicked, this, &frmTJGrid::cmdPrint_s_Click);
}

QDate frmTJGrid::checkDate() const { return state().checkSessions(checkBodyIndex).dCheckTime; }

// Needs checkBodyIndex to be set beforehand, since session and date are taken from it. Child and
// edit flags are reset first, so that nothing of an earlier class can be saved while the list is
// rebuilt.
void frmTJGrid::setClassStudent(int classIndex) {
    VisionState& st = state();
    iS_Id = 0;
    iOldListIndex = -1;
    dataChange = false;
    unsaved_ = false;
    const checkSession& session = st.checkSessions(checkBodyIndex);
    const classEntry& cls = st.classCache(classIndex);
    const QDate day = session.dCheckTime;
    labClass->setText(classAtDate(cls, day, todayDate).displayName);
    // Clearing the list can change its current row and so emit the signal lstStudent_Click listens
    // to; loading_ keeps that from counting as a choice.
    loading_ = true;
    lstStudent->clear();
    loading_ = false;
    if (cls.childCount <= 0)
        return;
    // Which children have any row of the session, the overall advice too.
    QSet<int> tested;
    st.lastSql = QStringLiteral("select distinct iS_id from checkBodyAllTab where iMainID=?");
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.localConnection, {session.id});
    while (!st.dbRecordset.eof()) {
        // One query collects the ids of all children with rows, so the loop below needs no query
        // for each child.
        tested.insert(common::toInt(st.dbRecordset.field(QStringLiteral("iS_id"))));
        st.dbRecordset.moveNext();
    }
    st.dbRecordset.close();
    loading_ = true;
    for (int i = 1; i <= cls.childCount; ++i) {
        const childEntry& child = cls.children(i);
        // This window's own rule: a child who left on the day is still there.
        if (child.dInsertDate > day)
            continue;
        // The leaving date counts only for a status other than 1. For a session on 10 May, a child
        // who left on 9 May is skipped and one who left on 10 May is listed; likewise one entered
        // on 10 May is listed and one entered on 11 May is not.
        if (child.iStatus != 1 && child.dLeaveDate < day)
            continue;
        QString text = child.sName;
        text.remove(u' ');
        if (!tested.contains(child.id))
            text += kNotTested;
        auto* item = new QListWidgetItem(text, lstStudent);
        // The id travels with the entry because skipped children make the list row differ from the
        // child's place in the class.
        item->setData(Qt::UserRole, child.id);
    }
    // No child is chosen at the start, which matches iS_Id being 0. The call stands inside the
    // loading_ section so that it triggers no load.
    lstStudent->setCurrentRow(-1);
    loading_ = false;
}

void frmTJGrid::setStudentCheckHave() {
    if (iOldListIndex < 0)
        return;
    // Works on iOldListIndex, the row whose child the grid shows, not on the list's current row,
    // which may already have moved to another child while the previous one is being saved.
    // Removing a mark that isn't there changes nothing.
    if (QListWidgetItem* item = lstStudent->item(iOldListIndex)) {
        QString text = item->text();
        text.remove(kNotTested);
        item->setText(text);
    }
}

void frmTJGrid::lstStudent_Click() {
    if (loading_ || saving_)
        return;
    // Counted before any early return below, so that FGrid_LostFocus can tell whether a click on
    // the list reached this handler as a change of row.
    ++childClicks_;
    const int row = lstStudent->currentRow();
    if (row < 0)
        return;
    // A change not saved yet (typed and not left, or an overall advice) is
    // not lost by choosing another child; with an entry refused and not
    // told yet the child stays chosen, for the user to read why.
    if (!savePending()) {
        // The list is still busy with its own change of row when this runs, so the row is put back
        // once control returns to the event loop. With loading_ set, the correction isn't taken
        // for another choice.
        QTimer::singleShot(0, this, [this] {
            loading_ = true;
            lstStudent->setCurrentRow(iOldListIndex);
            loading_ = false;
        });
        return;
    }
    // From here on the new child is the one a save writes to, so this must come after savePending,
    // which still needs the old id and the old row.
    iOldListIndex = row;
    iS_Id = lstStudent->item(row)->data(Qt::UserRole).toInt();
    dataChange = false;
    unsaved_ = false;
    try {
        showHealthItem(checkBodyIndex, iS_Id);
    } catch (const AppError& e) {
        // The exception may have come from a stretch with loading_ set; left standing, it would
        // make the window ignore every later click and edit.
        loading_ = false;
        common::reportError(e, QStringLiteral("lstStudent_Click()"), kModule);
    }
}

// Rebuilds the whole right side for one child: columns, heading line, item rows, overall advice
// and the baselines against which later edits are measured. The order counts, because the version
// text needs the rows read and the grid filled.
void frmTJGrid::showHealthItem(int sessionIndex, int childId) {
    VisionState& st = state();
    const checkSession& session = st.checkSessions(sessionIndex);
    loading_ = true;
    // An open editor is closed before its row disappears. As loading_ is already set, the commit
    // marks nothing as changed.
    FGrid->commitEditor();
    // Shrinking to a single cell drops the former child's contents. Without it old texts could
    // stay, because setGrid leaves a cell alone when the new name, value or advice is empty.
    FGrid->setRows(1);
    FGrid->setCols(1);
    FGrid->setRows(2);
    FGrid->setCols(8);
    FGrid->setFixedBackColor(QColor(148, 190, 231));
    const char* headers[] = {"", "项目", "测量数据", "自动评价", "变化", "矫治情况", "健康建议", "id"};
    // The value column holds six full-width characters ("－１．２５Ｄ").
    const int widths[] = {10, 120, 80, 60, 50, 70, 200, 0};
    for (int c = 0; c < 8; ++c) {
        FGrid->setCellText(0, c, QString::fromUtf8(headers[c]));
        FGrid->setColumnWidth(c, widths[c]);
        FGrid->setColumnKind(c, platform::Grid::CellKind::Text);
        // Only value and advice start open to entry. The cure column is locked here and released
        // by fGridEnterCell for rows that need a correction. The id column has width 0, so it is
        // out of sight but still readable by the code.
        FGrid->setColumnLocked(c, c != colValue && c != colAdvice);
    }
    FGrid->setColumnKind(colCure, platform::Grid::CellKind::Combo);
    FGrid->setColumnCombo(colCure,
                          {QStringLiteral("未知"), QStringLiteral("已矫治"), QStringLiteral("未矫治"),
                           QStringLiteral("无需矫治")},
                          true);
    FGrid->setColumnKind(colAdvice, platform::Grid::CellKind::Combo);
    FGrid->setColumnCombo(colAdvice, {}, false);
    loading_ = false;

    const childEntry& child = cachedChild(childId);
    labStudent->setText(QStringLiteral("当前小孩：") + child.sName + QStringLiteral("，性别：") + common::sexText(child.iSex) +
                        QStringLiteral("，生日：") + common::shortDateText(child.dBirthday) +
                        QStringLiteral("，体检时年龄：") +
                        common::formatAge(common::ageYearsMonths(child.dBirthday, session.dCheckTime)));
    // What the window shows of the child is read once: its grid, its advice
    // and the version a save compares with are of one reading.
    readRows_.clear();
    readVersion_.clear();
    // A failure is reported here and the method goes on, so the advice box and the baselines below
    // are set for this child and don't keep those of the one before.
    try {
        readRows_ = readChildRows(session.id, childId);
        editStudentTJ(sessionIndex, childId);
    } catch (const AppError& e) {
        loading_ = false;
        common::reportError(e, QStringLiteral("editStudentTJ()"), kModule);
    }
    // Must follow editStudentTJ, because replacedItems takes its list from the ids in the grid.
    // Item 9999 is included even when the grid has no items.
    readVersion_ = rowsVersion(readRows_, replacedItems());
    // A longer stored value or advice widens its column.
    FGrid->widenColumnsToTexts();
    labYYBL->clear();
    combAllJZ->clear();
    combAllJZ->addItem(QStringLiteral("已矫治"), 1);
    combAllJZ->addItem(QStringLiteral("未矫治"), 0);
    combAllJZ->addItem(QStringLiteral("未知"), -1);
    combAllJZ->setCurrentText(QStringLiteral("未知"));

    combJKJY->clear();
    // 9999 is the item number under which the overall advice is kept, both for its learned phrases
    // and for its row among the child's results.
    const QStringList phrases = learnedPhrases(9999);
    for (int i = 0; i < phrases.size(); ++i)
        combJKJY->addItem(phrases[i], i);
    QString advice;
    for (const StoredRow& r : readRows_)
        if (r.item == 9999) {
            advice = r.advice.toString();
            break;
        }
    // Adding phrases to the box may select one of them. Clearing the selection first and then
    // setting the text shows the stored advice as it is, even if it is no longer among the
    // phrases.
    combJKJY->setCurrentIndex(-1);
    combJKJY->setEditText(advice);
    // The baseline for notePendingEdit, which finds a change of the overall advice by comparing
    // texts.
    loadedAdvice_ = advice;
    // The cell signals were ignored while loading, so the baseline of the current cell is set by
    // hand. Otherwise the first comparison would use a text of the former child.
    sOldValue = FGrid->currentRow() >= 0 && FGrid->currentCol() >= 0
                    ? FGrid->cellText(FGrid->currentRow(), FGrid->currentCol())
                    : QString();
}

// Fills the grid from readRows_ without reading the child's results again, so showHealthItem has
// to read them first. Item ids come from the fixed list for type 4 and otherwise from the
// session's own items, sorted by group and then by id.
void frmTJGrid::editStudentTJ(int sessionIndex, int childId) {
    VisionState& st = state();
    const checkSession& session = st.checkSessions(sessionIndex);
    QList<int> itemIds;
    if (session.iType == 4) {
        itemIds = visionRowOrder();
    } else {
        st.lastSql = QStringLiteral(
            "select a.iSmallItemID from checkBodyMain_SmallItemTab a inner join checkBodySmallItemTab b "
            "on a.iSmallItemID=b.id where a.iMainID=? order by b.iBigID asc,b.id asc");
        st.dbRecordset.close();
        st.dbRecordset.open(st.lastSql, st.localConnection, {session.id});
        while (!st.dbRecordset.eof()) {
            itemIds << common::toInt(st.dbRecordset.field(QStringLiteral("iSmallItemID")));
            st.dbRecordset.moveNext();
        }
        st.dbRecordset.close();
        if (itemIds.isEmpty()) {
            platform::ui::message(
                QStringLiteral("此次体检还没有设置体检项目，点击此次体检日期->修改此次体检项目和类型 进行设置"),
                platform::ui::Buttons::Ok, QStringLiteral("提示"), platform::ui::Icon::Information);
            return;
        }
    }

    // The child's rows of the session, as read by showHealthItem; the first
    // row of an item counts.
    struct stored {
        QString value;
        // -1 stands for an unknown cure. An item without a stored row and a row with a null iCure
        // therefore look alike further on.
        int cure = -1;
        QString advice;
        int notation = 0;
    };
    QHash<int, stored> rows;
    for (const StoredRow& r : readRows_)
        if (!rows.contains(r.item))
            rows.insert(r.item, {r.value.toString(), r.cure.isNull() ? -1 : common::toInt(r.cure), r.advice.toString(),
                                 storedNotation(r.notation)});
    QHash<int, QString> groupNames;
    st.lastSql = QStringLiteral("select id,sName from checkbodybigitemtab");
    st.dbRecordset.open(st.lastSql, st.localConnection);
    while (!st.dbRecordset.eof()) {
        groupNames.insert(common::toInt(st.dbRecordset.field(QStringLiteral("id"))),
                          st.dbRecordset.field(QStringLiteral("sName")).toString());
        st.dbRecordset.moveNext();
    }
    st.dbRecordset.close();

    const childEntry& child = cachedChild(childId);
    // Counts the shown items only, so skipped ones leave no empty rows. setGrid is given k + 1
    // because its number includes the header: the first item passes 2 and lands in grid row 1.
    int k = 1;
    for (const int id : itemIds) {
        const healthSmallItem* item = smallItemById(id);
        if (!item || item->iHidden != 0)
            continue;
        const stored row = rows.value(id);
        QString value = row.value;
        // For an item of type 2 the stored value is the starting number of a grade and the grid
        // shows that grade's name. With grades starting at 0, 1 and 2, a stored "1" shows the name
        // of the second.
        if (item->iGradeType == 2 && item->hasGrades) {
            // No stored value is no option: toDouble("") would read as the
            // option that starts at 0.
            bool named = false;
            if (!value.trimmed().isEmpty()) {
                const double v = common::toDouble(value);
                for (const common::healthItemGrade& g : item->grades)
                    if (g.fEveryGradeStartNum == v) {
                        value = g.sEveryGradeName;
                        named = true;
                        break;
                    }
            }
            // A value that matches no grade is still shown, stripped of spaces and commas, so that
            // it isn't silently dropped from view.
            if (!named) {
                value.remove(u' ');
                value.remove(u',');
            }
        } else if (item->iGradeType == 1 && !value.isEmpty()) {
            value = common::cleanNumberText(value);
        }
        // An acuity of the other notation says which it is, and is graded in it.
        if (isAcuity(id))
            value = shownAcuity(value, row.notation);
        QString cure;
        double change = 0;
        const QString result =
            gridChange(id, value, child.dBirthday, session.dCheckTime, common::toInt(child.iSex), row.cure, childId,
                       cure, change);
        QString name = item->sName;
        if (groupNames.contains(item->iBigID))
            name = groupNames.value(item->iBigID) + QStringLiteral("->") + item->sName;
        // Writing the value would otherwise run fGridCellChanged, which would grade the cell again
        // while the row is only half filled.
        loading_ = true;
        setGrid(k + 1, id, name, value, result, 0, cure, row.advice);
        loading_ = false;
        ++k;
    }
}

// Serves two callers. With an item id it builds a complete row; with id 0, as from
// fGridCellChanged, it only refreshes grade and cure. An empty name, value or advice means "leave
// as it is", whereas grade and cure are written even when empty so that an outdated one
// disappears.
void frmTJGrid::setGrid(int nowrow, int iSmallId, const QString& sSmallName, const QString& sValue,
                        const QString& sResult, double dbChange, const QString& sCure,
                        const QString& sJianKangJianYi) {
    const int r = nowrow - 1;
    // Sets the row count to exactly nowrow, so a new row is the last one. Rows must be added from
    // top to bottom, because a smaller number would cut off those below.
    if (iSmallId > 0)
        FGrid->setRows(nowrow);
    if (!sSmallName.isEmpty())
        FGrid->setCellText(r, colName, sSmallName);
    if (iSmallId > 0) {
        const healthSmallItem* item = smallItemById(iSmallId);
        if (item && item->iGradeType == 2)
            FGrid->setCellCombo(r, colValue, {}, true);
        FGrid->setCellEntryRule(r, colValue, valueEntryRule(iSmallId));
    }
    if (!sValue.isEmpty())
        FGrid->setCellText(r, colValue, sValue);
    FGrid->setCellText(r, colResult, sResult);
    common::fitAcuityMark(FGrid, colResult, sResult);
    if (iSmallId == 1 || iSmallId == 2)
        FGrid->setCellText(r, colChange, common::numberText(dbChange));
    FGrid->setCellText(r, colCure, sCure);
    if (!sJianKangJianYi.isEmpty())
        FGrid->setCellText(r, colAdvice, sJianKangJianYi);
    if (iSmallId > 0)
        FGrid->setCellText(r, colId, QString::number(iSmallId));
}

// Grades a value without touching the grid: the grade is returned and the cure text goes out
// through sCure. editStudentTJ passes the stored cure code, and fGridCellChanged the code read
// back from the cell, so a choice already made can survive a change of value.
QString frmTJGrid::gridChange(int iSmallId, const QString& value, const QDate& dBirthday, const QDate& dCheckTime,
                              int iSex, int iCure, int childId, QString& sCure, double& dbChange) const {
    Q_UNUSED(iSex);
    Q_UNUSED(childId);
    Q_UNUSED(dbChange);
    const common::AgeArray age = common::ageYearsMonths(dBirthday.toString(QStringLiteral("yyyy-MM-dd")), dCheckTime);
    if (isAcuity(iSmallId) || isSphere(iSmallId) || isCylinder(iSmallId)) {
        // An empty value gets neither grade nor cure, and returning here keeps it from being
        // graded as a number.
        if (value.isEmpty()) {
            sCure.clear();
            return QString();
        }
        const QString typed = normaliseValueText(value, iSmallId);
        // A 0 is no measurement: no grade, as an empty value.
        const int acuity = isAcuity(iSmallId) ? gradeAcuity(age, typed) : gradeNotMeasured;
        const QString result = isAcuity(iSmallId)   ? (acuity == gradeNotMeasured ? QString() : acuityGradeText(acuity))
                               : isSphere(iSmallId) ? sphereGradeText(gradeSphere(age, typed))
                                                    : cylinderGradeText(gradeCylinder(age, typed));
        // The cure is shown only where the grade calls for one. If a value is corrected so that
        // its grade is no longer in the list of resultNeedsCorrection, the cure text is emptied
        // with it.
        sCure = resultNeedsCorrection(iSmallId, result) ? common::cureText(iCure) : QString();
        return result;
    }
    const healthSmallItem* item = smallItemById(iSmallId);
    if (value.isEmpty() || !item) {
        sCure.clear();
        return QString();
    }
    // Graded as it is stored: a height typed "９２．５" is 92.5.
    const auto [result, cure] =
        common::getSmallItemResult(normaliseValueText(value, iSmallId), iCure, item->iGradeType, item->grades);
    sCure = cure;
    return result;
}

// Says whether the cure cell of a row may be edited, by the item's grade type. Type 0 relies on
// the grade text already in the grid, so the row must have been graded; types 1 and 2 look the
// value up among the grades and read iNeedCure; type 3 needs no lookup.
bool frmTJGrid::needsCorrection(int row, const healthSmallItem& item) const {
    switch (item.iGradeType) {
    case 0:
        return resultNeedsCorrection(item.id, FGrid->cellText(row, colResult));
    case 1: {
        // Normalised in the same way as in gridChange, so that the grade found here belongs to the
        // number that was graded.
        const double v = common::toDouble(normaliseValueText(FGrid->cellText(row, colValue), item.id));
        const common::healthItemGrade* g = common::gradeOfNumber(item.grades, v);
        return g && g->iNeedCure == 1;
    }
    case 2: {
        const QString v = FGrid->cellText(row, colValue);
        for (const common::healthItemGrade& g : item.grades)
            if (g.iNeedCure == 1 && v.compare(g.sEveryGradeName, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    case 3:
        return true;
    default:
        return false;
    }
}

void frmTJGrid::fGridEnterCell(int row, int col) {
    if (loading_)
        return;
    // Noted before the checks below return, so sOldValue belongs to the current cell even if that
    // is the header or a row without an item.
    sOldValue = FGrid->cellText(row, col);
    if (row < 1 || col < 1)
        return;
    const int id = common::toInt(FGrid->cellText(row, colId));
    if (id < 1)
        return;
    const healthSmallItem* item = smallItemById(id);
    if (!item)
        return;
    try {
        if (col == colValue) {
            if (item->iGradeType == 2)
                FGrid->setColumnCombo(colValue, {}, true);
            // The kind is set for the whole column, so each entry into the value column has to set
            // it anew: a row with options needs a combo and the next one may need plain text.
            FGrid->setColumnKind(colValue, item->iGradeType == 2 ? platform::Grid::CellKind::Combo
                                                                 : platform::Grid::CellKind::Text);
        } else if (col == colCure) {
            const bool needed = needsCorrection(row, *item);
            // The lock also holds for the whole column, so it is decided again for each row
            // entered. A row that needs no correction gets "无需矫治", which cureCode turns into -1
            // when saving.
            FGrid->setColumnLocked(colCure, !needed);
            if (!needed)
                FGrid->setCellText(row, colCure, QStringLiteral("无需矫治"));
        } else if (col == colAdvice) {
            // The phrases are read at each entry, so advice learned by a save since then is
            // offered as well.
            FGrid->setColumnCombo(colAdvice, learnedPhrases(id), false);
        }
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("fGridEnterCell()"), kForm);
    }
}

void frmTJGrid::fGridComboDropDown(int row, int col) {
    if (row < 1 || col != colValue)
        return;
    const int id = common::toInt(FGrid->cellText(row, colId));
    if (id < 1)
        return;
    const healthSmallItem* item = smallItemById(id);
    if (!item || item->iGradeType != 2)
        return;
    // The options are the grade names, the same texts that editStudentTJ shows and needsCorrection
    // compares with. They are put in only when the list opens.
    QStringList names;
    for (const common::healthItemGrade& g : item->grades)
        names << g.sEveryGradeName;
    FGrid->setComboListOnly(row, col, true);
    FGrid->setComboItems(row, col, names);
}

void frmTJGrid::fGridCellChanged(int row, int col) {
    // Only the value column is graded. This also ends the chain of signals, because the grade and
    // cure written below report changes in other columns.
    if (loading_ || col != colValue || row < 1)
        return;
    const int id = common::toInt(FGrid->cellText(row, colId));
    if (id <= 0)
        return;
    try {
        const childEntry& child = cachedChild(iS_Id);
        QString cure;
        double change = 0;
        const QString result = gridChange(id, FGrid->cellText(row, colValue), child.dBirthday, checkDate(),
                                          common::toInt(child.iSex), cureCode(FGrid->cellText(row, colCure)), iS_Id,
                                          cure, change);
        // Row plus one, since setGrid counts the header. Id 0 and the empty texts leave the row
        // count, name, value and advice alone.
        setGrid(row + 1, 0, QString(), QString(), result, 0, cure, QString());
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("fGridCellChanged()"), kForm);
    }
}

void frmTJGrid::fGridCellEdited(int row, int col) {
    if (loading_)
        return;
    // Upper and lower case count as equal here, so retyping a text in another case is no change.
    if (FGrid->cellText(row, col).compare(sOldValue, Qt::CaseInsensitive) != 0) {
        // The two flags live differently. dataChange tells saveGrid that there is something to
        // write and stands until another child is chosen or the class is loaded again; unsaved_
        // ends with a successful save and tells savePending whether to save.
        dataChange = true;
        unsaved_ = true;
    }
}

void frmTJGrid::FGrid_LostFocus() {
    if (loading_ || !isVisible())
        return;
    // A click on 保存 saves by itself, and one on another child of the list
    // saves as the child changes: saving here as well would ask a question
    // of the save twice for one click. A click on the list that changes no
    // child saves once the click has been handled.
    QWidget* to = QApplication::focusWidget();
    if (to == cmdSave)
        return;
    if (to == lstStudent) {
        const int clicks = childClicks_;
        const int child = iS_Id;
        // Runs after the list has handled the click. If the click chose another child,
        // childClicks_ has gone from, say, 3 to 4 and that path has done the saving, so nothing
        // happens here. An unchanged count means the click hit the child already chosen.
        QTimer::singleShot(0, this, [this, clicks, child] {
            if (childClicks_ == clicks && iS_Id == child && !saving_ && isVisible())
                saveGrid(true);
        });
        return;
    }
    saveGrid(true);
}

// Lists the items a save deletes and writes again: the ids in the grid and 9999 for the overall
// advice. A grid with items 12 and 11 gives 12, 11, 9999. The version text uses the same list, so
// the comparison covers just what is overwritten.
QList<int> frmTJGrid::replacedItems() const {
    QList<int> items;
    for (int r = 1; r < FGrid->rows(); ++r)
        if (const int id = common::toInt(FGrid->cellText(r, colId)); id > 0)
            items << id;
    return items << 9999;
}

void frmTJGrid::cmdSave_Click() { saveGrid(false); }

// Catches edits no signal has reported yet: the current cell hasn't been left, and the advice box
// is connected to no handler.
void frmTJGrid::notePendingEdit() {
    FGrid->commitEditor();
    const int r = FGrid->currentRow(), c = FGrid->currentCol();
    if (r >= 1 && c >= 1 && FGrid->cellText(r, c).compare(sOldValue, Qt::CaseInsensitive) != 0) {
        dataChange = true;
        unsaved_ = true;
        // Moves the baseline to the noted text, so the same edit isn't counted again when the cell
        // is left after a save.
        sOldValue = FGrid->cellText(r, c);
    }
    if (combJKJY->currentText() != loadedAdvice_) {
        dataChange = true;
        unsaved_ = true;
    }
}

// Called before the shown child is given up, by a change of child or by closing. It answers false
// only while an entry refused by the grid is waiting; with no child chosen there is nothing to
// keep.
bool frmTJGrid::savePending() {
    if (iS_Id <= 0)
        return true;
    // Has to come before the question about a refusal, because committing the open editor is what
    // hands its entry to the grid.
    notePendingEdit();
    if (FGrid->refusalWaiting())
        return false;
    if (unsaved_)
        saveGrid(true);
    return true;
}

// Writes the shown child's results and returns true if they are stored or nothing had changed.
// With automatic set, a refused entry isn't announced from here and the success text says so; the
// storing itself is the same.
bool frmTJGrid::saveGrid(bool automatic) {
    // A message or question shown during a save takes the focus and lets other events run, which
    // could start a second save from FGrid_LostFocus. Each way out below must therefore clear
    // saving_, or no later save would run.
    if (saving_)
        return false;
    VisionState& st = state();
    if (iS_Id <= 0) {
        platform::ui::message(QStringLiteral("还没有选择某个学生，不用保存！"));
        return false;
    }
    saving_ = true;
    notePendingEdit();
    // An entry the grid refused is not in it: nothing is stored or said to
    // be saved. A save of the user's own says why now; one that a focus
    // change runs leaves that to the grid, which says it once the focus
    // has settled.
    if (automatic ? FGrid->refusalWaiting() : !platform::ui::commitForSave(FGrid)) {
        saving_ = false;
        return false;
    }
    try {
        const QString name = cachedChild(iS_Id).sName;
        // An unchanged child counts as success, so cmdPrint_s_Click goes on to its report without
        // writing anything.
        if (!dataChange) {
            saveInfo->setText(QStringLiteral("未修改") + name + QStringLiteral("数据，无需保存！"));
            saving_ = false;
            return true;
        }
        const int sessionId = st.checkSessions(checkBodyIndex).id;
        const QString overall = combJKJY->currentText();
        const int childId = iS_Id;
        // Taken once, so the comparison and the deletion work on the same items.
        const QList<int> replaced = replacedItems();
        // The functions below capture this method's locals by reference, so the change must be
        // carried out before the method returns.
        LocalChange change;
        // Gives the version text of the rows as they are stored now, built like the one from
        // reading, so equal texts mean nobody changed them. If the child or the session no longer
        // exists, it puts the reason into gone instead.
        change.stored = [&](QString& gone) {
            // A child or session deleted elsewhere meanwhile keeps no rows.
            const struct {
                const char* sql;
                int id;
                const char* gone;
            } owners[] = {{"select id from studentTab where id=?", childId, "这个儿童已经不存在（可能已被删除）！"},
                          {"select id from checkBodyMainTab where id=?", sessionId, "这次体检已经不存在（可能已被删除）！"}};
            for (const auto& o : owners) {
                st.lastSql = QString::fromLatin1(o.sql);
                st.dbRecordset.close();
                st.dbRecordset.open(st.lastSql, st.localConnection, {o.id});
                const bool there = !st.dbRecordset.eof();
                st.dbRecordset.close();
                if (!there) {
                    gone = QString::fromUtf8(o.gone) + QStringLiteral("没有保存") + name + QStringLiteral("体检数据。");
                    return QString();
                }
            }
            return rowsVersion(readChildRows(sessionId, childId), replaced);
        };
        change.write = [&] {
            // Only the items this grid shows are replaced; results of hidden
            // items and of items the catalogue lacks stay.
            st.lastSql = QStringLiteral("delete from checkBodyAllTab where iMainID=? and iS_id=? and iSmallItemID=?");
            for (const int id : replaced)
                st.localConnection.execute(st.lastSql, {sessionId, childId, id});
            for (int r = 1; r < FGrid->rows(); ++r) {
                const int id = common::toInt(FGrid->cellText(r, colId));
                if (id <= 0)
                    continue;
                // The grid shows names and marks, while the table holds the stored form, so the
                // text is converted back before it is written.
                QString value = storedItemValue(FGrid->cellText(r, colValue), id);
                // Stored with the notation it was taken in, without the mark.
                int notation = notationInForce();
                if (isAcuity(id)) {
                    const NotedAcuity a = notedAcuity(value);
                    value = a.value;
                    notation = a.notation;
                }
                // A row is written for each item in the grid, also for one without a value. An
                // unknown cure is stored as -1, not as null.
                const int cure = cureCode(FGrid->cellText(r, colCure));
                QString advice = FGrid->cellText(r, colAdvice);
                // Spaces are removed before the phrase is learned as well as before it is stored,
                // so two spellings that differ only in spaces become one phrase.
                advice.remove(u' ');
                if (!advice.isEmpty())
                    learnPhrase(id, advice);
                st.lastSql = QStringLiteral(
                    "insert into checkBodyAllTab (iMainID,iS_id,iSmallItemID,sValue,iCure,sJianKangJianYi,iSLModel) "
                    "values (?,?,?,?,?,?,?)");
                st.localConnection.execute(st.lastSql, {sessionId, childId, id, value, cure, advice, notation});
            }
            // The overall advice gets its row even when it is empty. Value and cure are left out
            // of the insert because this row has neither.
            st.lastSql = QStringLiteral(
                "insert into checkBodyAllTab (iMainID,iS_id,iSmallItemID,sJianKangJianYi,iSLModel) "
                "values (?,?,9999,?,?)");
            st.localConnection.execute(st.lastSql, {sessionId, childId, overall, notationInForce()});
            if (!overall.isEmpty())
                learnPhrase(9999, overall);
        };
        change.changedQuestion =
            name + QStringLiteral("的体检数据在本窗口读出或保存以后，已在别处修改过，是否覆盖？");
        change.lockedText = name + QStringLiteral("的体检数据正在别处保存，还没有完成，这次没有保存。请稍后再试。");
        // The rows of one child stand or fall together: a failure leaves
        // what was stored before.
        if (changeOverRead(readVersion_, change) != LocalChangeOutcome::Stored) {
            // What the label said of an earlier save is not said of these
            // values.
            saveInfo->setText(QStringLiteral("没有保存") + name + QStringLiteral("体检数据！"));
            saving_ = false;
            return false;
        }
        unsaved_ = false;
        // The saved text becomes the new baseline, or notePendingEdit would report the same advice
        // as changed again.
        loadedAdvice_ = overall;
        saving_ = false;
        // bShowMsg is set by cmdPrint_s_Click for the length of its save, which then ends here
        // without a success text, as the report follows.
        if (bShowMsg)
            return true;
        setStudentCheckHave();
        saveInfo->setText((automatic ? QStringLiteral("自动保存") : QStringLiteral("保存")) + name +
                          QStringLiteral("体检数据成功！"));
        return true;
    } catch (const AppError& e) {
        saving_ = false;
        common::reportError(e, QStringLiteral("saveGrid()"), kForm);
        return false;
    }
}

void frmTJGrid::cmdPrint_c_Click() {
    try {
        printClassReports(checkBodyIndex, iClassIndex);
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("printClassReports()"), kModule);
    }
}

void frmTJGrid::cmdPrint_c1_Click() {
    QString page;
    // The report is called by name and delivers its page through the last argument; it needs the
    // session's and the class's index, not their database ids.
    callProcedure(QStringLiteral("editClassCheckBodyHTML_sl"), {checkBodyIndex, iClassIndex}, &page);
    showReport(page, true, this);
}

void frmTJGrid::cmdPrint_s_Click() {
    // The row is tested first because currentItem() is null without a current row. A current entry
    // can also be unselected, and that doesn't count as a choice either.
    if (lstStudent->currentRow() < 0 || !lstStudent->currentItem()->isSelected()) {
        platform::ui::message(QStringLiteral("请先选择一个儿童！"));
        return;
    }
    // Set only around the save and cleared before its result is looked at, so a failed save can't
    // leave later ones silent.
    bShowMsg = true;
    const bool saved = saveGrid(false);
    bShowMsg = false;
    // A report after a failed save would show results that are not stored.
    if (!saved)
        return;
    callProcedure(QStringLiteral("studentOneReport_sl"), {checkBodyIndex, iS_Id, 0});
}

// QDialog sends Escape and the closing of the window through reject as well, so this one place
// covers each of these ways out.
void frmTJGrid::reject() {
    // Closing keeps a change not saved yet, as leaving the grid does; with
    // an entry refused and not told yet the window stays open.
    if (!savePending())
        return;
    QDialog::reject();
}

void openClassEntry(int sessionIndex, int classIndex) {
    VisionState& st = state();
    // The window takes values in the notation in force as it opens, whatever
    // another vistrel on this file switched since this one started.
    followStoredSLModel();
    // The dialog lives on the stack and runs modally below, so it is gone when this function
    // returns. Its parent is the web form current at the time.
    frmTJGrid w(st.webForms.value(st.currentWebIndex).data());
    // Both indexes must be set before setClassStudent, which reads the session through
    // checkBodyIndex; the class index is kept for the two class reports.
    w.checkBodyIndex = sessionIndex;
    w.iClassIndex = classIndex;
    try {
        w.setClassStudent(classIndex);
    } catch (const AppError& e) {
        // A tree older than the last reload names a session or class no
        // longer held.
        common::reportError(e, QStringLiteral("setClassStudent()"), kModule);
        return;
    }
    platform::ui::execDialog(w);
}

void registerClassEntry() {
    // Makes the window callable by name with the session index first and the class index second. A
    // missing argument becomes 0, because value() gives an invalid QVariant there. The empty
    // string returned means there is no page to show.
    state().procedures.add(QStringLiteral("frmTJGrid"), [](const QVariantList& a) {
        openClassEntry(a.value(0).toInt(), a.value(1).toInt());
        return QString();
    });
}

}  // namespace vision
