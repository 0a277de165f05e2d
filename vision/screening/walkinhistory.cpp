// The history of the walk-in screenings in frmSJ: the search, the row
// actions and the look-up of a child by card number.
#include "common/errors.h"
#include "common/exportgrid.h"
#include "common/listsupport.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/ui.h"
#include "vision/core/helpers.h"
#include "vision/core/localchange.h"
#include "vision/core/notation.h"
#include "vision/core/state.h"
#include "vision/screening/frmSJ.h"
#include "vision/screening/modHealthItem.h"
#include "vision/screening/modPub.h"
#include "vision/screening/valuetext.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace vision {

namespace {

const QString kWindow = QStringLiteral("frmSJ");

enum HistoryColumn {
    colCheckDate = 1,
    colSchool = 2,
    colClass = 3,
    colNo = 4,
    colName = 5,
    colSex = 6,
    colBirthday = 7,
    colAge = 8,
    colFirstValue = 9,   // iSmallId1 .. iSmallId6 in 9 .. 14
    colEyeRight = 15,    // iSmallId7, item 148
    colEyeLeft = 16,     // iSmallId8, item 147
    colVerdict = 17,
    colAdvice = 18,
    historyColumns = 19,
};

constexpr int kDefaultWidth = 80;

// A column of the history grid: its title, width and cell kind.
struct HistoryColumnLayout {
    const char* header;
    int width;
    platform::Grid::CellKind kind;
};

const HistoryColumnLayout kColumns[historyColumns] = {
    {"", 10, platform::Grid::CellKind::Text},
    {"体检日期", 65, platform::Grid::CellKind::Date},
    {"学校", kDefaultWidth, platform::Grid::CellKind::Text},
    {"班级", kDefaultWidth, platform::Grid::CellKind::Text},
    {"编号", kDefaultWidth, platform::Grid::CellKind::Text},
    {"姓名", 47, platform::Grid::CellKind::Text},
    {"性别", 32, platform::Grid::CellKind::Combo},
    {"出生日期", 65, platform::Grid::CellKind::Date},
    {"体检年龄", 56, platform::Grid::CellKind::Text},
    {"右眼视力", 56, platform::Grid::CellKind::Text},
    {"左眼视力", 56, platform::Grid::CellKind::Text},
    {"右眼球镜(S)", 65, platform::Grid::CellKind::Text},
    {"左眼球镜(S)", 65, platform::Grid::CellKind::Text},
    {"右眼柱镜(C)", 65, platform::Grid::CellKind::Text},
    {"左眼柱镜(C)", 65, platform::Grid::CellKind::Text},
    {"右眼眼位", 56, platform::Grid::CellKind::Combo},
    {"左眼眼位", 56, platform::Grid::CellKind::Combo},
    {"筛查结果", kDefaultWidth, platform::Grid::CellKind::Text},
    {"综合医院建议", kDefaultWidth, platform::Grid::CellKind::Text},
};

QStringList optionNamesOf(int item) {
    QStringList names;
    if (const healthSmallItem* i = smallItemById(item))
        for (const auto& g : i->grades)
            names << g.sEveryGradeName;
    return names;
}

// The name of the option a stored eye position stands for, the last option
// with that start value winning; empty for a value not measured (empty) and
// for one that no option starts at.
QString eyePositionName(int item, const QString& stored) {
    if (stored.isEmpty())
        return {};
    const double value = common::toInt(stored);
    QString name;
    if (const healthSmallItem* i = smallItemById(item))
        for (const auto& g : i->grades)
            if (g.fEveryGradeStartNum == value)
                name = g.sEveryGradeName;
    return name;
}

// The start value of the option a cell names (ignoring case), the last one
// winning; empty when it names none.
QString eyePositionValue(int item, const QString& name) {
    QString value;
    if (const healthSmallItem* i = smallItemById(item))
        for (const auto& g : i->grades)
            if (g.sEveryGradeName.compare(name, Qt::CaseInsensitive) == 0)
                value = common::numberText(g.fEveryGradeStartNum);
    return value;
}

void verdictTexts(int verdict, QString& result, QString& advice) {
    switch (verdict) {
    case 0:
        result = QStringLiteral("正常");
        break;
    case 1:
        result = QStringLiteral("低常");
        advice = QStringLiteral("定期随访");
        break;
    case 2:
        result = QStringLiteral("异常");
        advice = QStringLiteral("专科诊治");
        break;
    case verdictUnjudged:
        result = acuityGradeText(acuityNotHeld);
        break;
    default:
        break;
    }
}

// The verdict of one stored screening, without a report; -1 when it cannot
// be worked out (the report routine has said why).
int walkInVerdict(int id) {
    QString text;
    if (!callProcedure(QStringLiteral("studentOneReport_sl_sj"), {id, 0, -1}, &text))
        return -1;
    return text.isEmpty() ? -1 : common::toInt(text);
}

QString storedDate(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Every column of a stored screening, as the history lists it: equal
// texts, equal rows.
QString rowVersion(const platform::Recordset& rs) {
    QString version;
    for (int i = 0; i < rs.fieldCount(); ++i)
        version += versionPart(rs.field(i));
    return version;
}

// The stored version of the screening with the id; gone says when there is
// none any more.
QString storedRowVersion(int id, QString& gone, const QString& goneText) {
    platform::Recordset rs;
    rs.open(QStringLiteral("select * from sj where id=?"), state().localConnection, {id});
    if (rs.eof()) {
        gone = goneText;
        return {};
    }
    return rowVersion(rs);
}

// What the history says when another program changed a row after it was
// listed, and when another program's change holds the file.
const QString kRowChangedElsewhere = QStringLiteral("此记录在本窗口检索出以后，已在别处修改过，");
const QString kFileHeld = QStringLiteral("此记录正在别处保存，还没有完成，这次没有%1。请稍后再试。");

}  // namespace

void frmSJ::cmdSearch_Click() {
    // A search on a date that was refused would list another range than the
    // one typed: the refusal is told and nothing is searched.
    if (!platform::ui::commitForSave(this))
        return;
    VisionState& st = state();
    gridH->setRows(1);
    gridH->setCols(historyColumns);
    gridH->setFixedBackColor(QColor(148, 190, 231));
    for (int c = 0; c < historyColumns; ++c) {
        const HistoryColumnLayout& column = kColumns[c];
        gridH->setCellText(0, c, QString::fromUtf8(column.header));
        gridH->setColumnWidth(c, column.width);
        gridH->setColumnKind(c, column.kind);
        // The age, verdict and advice are worked out from the row, and
        // 更新行 stores none of them: an edit of one would be dropped while
        // the update says it succeeded.
        gridH->setColumnLocked(c, c == colAge || c == colVerdict || c == colAdvice);
    }
    // A value typed into the list is taken as the entry grid takes it.
    for (int k = 0; k < 6; ++k)
        gridH->setColumnEntryRule(colFirstValue + k, valueEntryRule(sjItems[k]));
    gridH->setColumnCombo(colSex, {QStringLiteral("男"), QStringLiteral("女")}, true);
    gridH->setColumnCombo(colEyeRight, optionNamesOf(148), true);
    gridH->setColumnCombo(colEyeLeft, optionNamesOf(147), true);

    const QString nameKey = txtNameSearch->text();
    const QString school = cmbSchool_s->currentText();
    const QString klass = cmbClass_s->currentText();
    QString sql = QStringLiteral("select * from sj where id<>0");
    platform::Params p;
    // Typed "%" and "_" are characters of the text searched for.
    const struct {
        const QString& text;
        const char* column;
    } filters[] = {{nameKey, "sName"}, {school, "sSchool"}, {klass, "sClass"}};
    for (const auto& f : filters) {
        if (f.text.isEmpty())
            continue;
        sql += QStringLiteral(" and %1 like ? escape '|'").arg(QLatin1String(f.column));
        p << QStringLiteral("%") + common::likeLiteral(f.text) + QStringLiteral("%");
    }
    // Both ends count; a stored date with a time of day belongs to its day.
    sql += QStringLiteral(" and dCheckDate<? and dCheckDate>=? order by dCheckDate desc");
    p << storedDate(dEndDate->date().addDays(1)) << storedDate(dStartDate->date());

    historyRead_.clear();
    try {
        st.lastSql = sql;
        // A result set of the list's own: a verdict that fails is reported,
        // which closes the shared ones, and the listing goes on.
        platform::Recordset rs;
        rs.open(sql, st.localConnection, p);
        const int count = common::recordCount(rs);
        gridH->setRows(count + 1);
        for (int r = 1; !rs.eof(); ++r, rs.moveNext()) {
            const int id = common::toInt(rs.field(QStringLiteral("id")));
            gridH->setCellTag(r, 0, QString::number(id));
            historyRead_.insert(id, rowVersion(rs));
            const platform::Value checkDate = rs.field(QStringLiteral("dCheckDate"));
            const platform::Value birthday = rs.field(QStringLiteral("dBirthday"));
            gridH->setCellText(r, colCheckDate, common::dateText(checkDate));
            gridH->setCellText(r, colSchool, rs.field(QStringLiteral("sSchool")).toString());
            gridH->setCellText(r, colClass, rs.field(QStringLiteral("sClass")).toString());
            gridH->setCellText(r, colNo, rs.field(QStringLiteral("sNo")).toString());
            gridH->setCellText(r, colName, rs.field(QStringLiteral("sName")).toString());
            const platform::Value sex = rs.field(QStringLiteral("iSex"));
            gridH->setCellText(r, colSex,
                               !sex.isNull() && common::toInt(sex) == 1 ? QStringLiteral("男") : QStringLiteral("女"));
            gridH->setCellText(r, colBirthday, common::dateText(birthday));
            const QDate checked = common::parseDateText(checkDate.toString());
            const common::AgeArray age = checked.isValid()
                                             ? common::ageYearsMonths(common::dateText(birthday), checked)
                                             : common::AgeArray{0, 0};
            gridH->setCellText(r, colAge, common::formatAge(age));
            for (int k = 0; k < 6; ++k) {
                const QString value = rs.field(QStringLiteral("iSmallId%1").arg(k + 1)).toString();
                // An acuity of the other notation says which it is.
                gridH->setCellText(r, colFirstValue + k,
                                   k < 2 ? shownAcuity(value, storedNotation(rs.field(QStringLiteral("iSLModel%1").arg(k + 1))))
                                         : value);
            }
            gridH->setCellText(r, colEyeRight, eyePositionName(148, rs.field(QStringLiteral("iSmallId7")).toString()));
            gridH->setCellText(r, colEyeLeft, eyePositionName(147, rs.field(QStringLiteral("iSmallId8")).toString()));
            QString result, advice;
            verdictTexts(walkInVerdict(id), result, advice);
            gridH->setCellText(r, colVerdict, result);
            gridH->setCellText(r, colAdvice, advice);
        }
        rs.close();
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("cmdSearch_Click()"), kWindow);
    }
    // The widths above hold the titles and texts of a smaller font: the
    // columns grow to what the forms' font needs.
    gridH->widenColumnsToTexts();
}

int frmSJ::selectedHistoryRow() const {
    const int r = gridH->currentRow();
    return r >= 1 && r <= gridH->rows() - 1 ? r : 0;
}

void frmSJ::cmdView_Click() {
    const int r = selectedHistoryRow();
    if (!r) {
        platform::ui::message(QStringLiteral("此行无展示！"));
        return;
    }
    callProcedure(QStringLiteral("studentOneReport_sl_sj"), {common::toInt(gridH->cellTag(r, 0)), -1, -1});
}

void frmSJ::cmdUpdate_Click() {
    // An edit still open in its cell is part of the row; one the grid
    // refused (a date that does not exist) stops the update.
    if (!platform::ui::commitForSave(gridH))
        return;
    const int r = selectedHistoryRow();
    if (!r) {
        platform::ui::message(QStringLiteral("此行不得修改！"));
        return;
    }
    const int id = common::toInt(gridH->cellTag(r, 0));
    const QDate checked = common::parseDateText(gridH->cellText(r, colCheckDate));
    if (!checked.isValid()) {
        platform::ui::message(QStringLiteral("体检日期格式错误！"));
        return;
    }
    const QDate born = common::parseDateText(gridH->cellText(r, colBirthday));
    if (!born.isValid()) {
        platform::ui::message(QStringLiteral("出生日期格式错误！"));
        return;
    }
    // The values are stored as the entry window stores them, in one
    // spelling that every grader reads alike, and only as values the
    // notation in force holds.
    for (int k = 0; k < 6; ++k) {
        const int c = colFirstValue + k;
        if (const auto why = storeRefusal(gridH->cellText(0, c), sjItems[k], gridH->cellText(r, c))) {
            gridH->setCurrentCell(r, c);
            platform::ui::message(*why);
            return;
        }
    }
    const int sex = gridH->cellText(r, colSex).compare(QStringLiteral("男"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    platform::Params p{gridH->cellText(r, colSchool), gridH->cellText(r, colClass), gridH->cellText(r, colNo),
                       gridH->cellText(r, colName),   storedDate(born),                 sex,
                       storedDate(checked)};
    // An acuity keeps the notation its cell says (a value typed anew: the
    // notation in force), stored apart from its value.
    platform::Params notations;
    for (int k = 0; k < 6; ++k) {
        const QString value = storedItemValue(gridH->cellText(r, colFirstValue + k), sjItems[k]);
        if (isAcuityItem(sjItems[k])) {
            const NotedAcuity a = notedAcuity(value);
            p << a.value;
            notations << a.notation;
        } else {
            p << value;
        }
    }
    p << eyePositionValue(148, gridH->cellText(r, colEyeRight)) << eyePositionValue(147, gridH->cellText(r, colEyeLeft))
      << notations << id;
    LocalChange change;
    change.stored = [id](QString& gone) {
        return storedRowVersion(id, gone, QStringLiteral("更新失败！此记录已不存在。"));
    };
    change.write = [&p] {
        state().localConnection.execute(
            QStringLiteral("update sj set sSchool=?,sClass=?,sNo=?,sName=?,dBirthday=?,iSex=?,dCheckDate=?,"
                           "iSmallId1=?,iSmallId2=?,iSmallId3=?,iSmallId4=?,iSmallId5=?,iSmallId6=?,"
                           "iSmallId7=?,iSmallId8=?,iSLModel1=?,iSLModel2=? where id=?"),
            p);
    };
    change.changedQuestion = kRowChangedElsewhere + QStringLiteral("是否覆盖？");
    change.lockedText = kFileHeld.arg(QStringLiteral("更新"));
    if (!changeHistoryRow(id, change, QStringLiteral("cmdUpdate_Click()")))
        return;
    platform::ui::message(QStringLiteral("更新成功！"));
    cmdSearch_Click();
}

bool frmSJ::changeHistoryRow(int id, const LocalChange& change, const QString& source) {
    QString read = historyRead_.value(id);
    LocalChangeOutcome outcome;
    try {
        outcome = changeOverRead(read, change);
    } catch (const platform::AppError& e) {
        common::reportError(e, source, kWindow);
        return false;
    }
    if (outcome == LocalChangeOutcome::Stored) {
        historyRead_.insert(id, read);
        return true;
    }
    // A row deleted elsewhere leaves the list; after "否" or a wait the
    // list keeps what was typed into it.
    if (outcome == LocalChangeOutcome::Gone)
        cmdSearch_Click();
    return false;
}

void frmSJ::cmdDel_Click() {
    const int r = selectedHistoryRow();
    if (!r) {
        platform::ui::message(QStringLiteral("此行不得删除！"));
        return;
    }
    const int id = common::toInt(gridH->cellTag(r, 0));
    LocalChange change;
    change.stored = [id](QString& gone) {
        return storedRowVersion(id, gone, QStringLiteral("删除失败！此记录已不存在。"));
    };
    change.write = [id] { state().localConnection.execute(QStringLiteral("delete from sj where id=?"), {id}); };
    change.changedQuestion = kRowChangedElsewhere + QStringLiteral("是否仍然删除？");
    change.lockedText = kFileHeld.arg(QStringLiteral("删除"));
    if (!changeHistoryRow(id, change, QStringLiteral("cmdDel_Click()")))
        return;
    platform::ui::message(QStringLiteral("删除成功！"));
    cmdSearch_Click();
}

void frmSJ::cmdKCPrint_Click() { common::printList(*gridH, QStringLiteral("体检记录"), QPageLayout::Portrait); }

void frmSJ::cmdKCDC_Click() { vision::exportGridToExcel(platform::GridSourceFor<common::GridSource>(*gridH)); }

void frmSJ::txtNo_LostFocus() {
    if (!txtName->text().isEmpty())
        return;
    VisionState& st = state();
    // The block then shows the child of this number, with what it brought.
    auto fill = [this](platform::Recordset& rs, bool fromRegister) {
        // Values stored for the child before are not this child's.
        if (valuesStored_)
            clearValues();
        ShownChild child{txtNo->text(), std::nullopt, std::nullopt};
        txtName->setText(rs.field(QStringLiteral("sName")).toString());
        cmbSex->setEditText(common::sexText(QString::number(common::toInt(rs.field(QStringLiteral("iSex"))))));
        const QDate born = common::parseDateText(rs.field(QStringLiteral("dBirthday")).toString());
        if (born.isValid())
            dtBirthday->setDate(born);
        if (fromRegister) {
            txtTel->setText(rs.field(QStringLiteral("sTel")).toString());
            child.school = rs.field(QStringLiteral("sCMB2")).toString();
        } else {
            child.school = rs.field(QStringLiteral("sSchool")).toString();
            child.klass = rs.field(QStringLiteral("sClass")).toString();
            cmbClass->setEditText(*child.klass);
        }
        cmbSchool->setEditText(*child.school);
        shownChild_ = child;
    };
    try {
        st.lastSql = QStringLiteral("select sName,iSex,sTel,dBirthday,sCMB2 from childsjtab where id<>0 and sNo=?");
        st.dbRecordset.open(st.lastSql, st.dbConnection, {txtNo->text()});
        if (!st.dbRecordset.eof())
            fill(st.dbRecordset, true);
        st.dbRecordset.close();
        if (!txtName->text().isEmpty())
            return;
        st.lastSql = QStringLiteral("select sName,iSex,dBirthday,sSchool,sClass from sj where id<>0 and sNo=?");
        st.dbRecordset.open(st.lastSql, st.localConnection, {txtNo->text()});
        if (!st.dbRecordset.eof())
            fill(st.dbRecordset, false);
        st.dbRecordset.close();
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("txtNo_LostFocus()"), kWindow);
    }
}

}  // namespace vision
