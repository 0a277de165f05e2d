/*
 * Builds the HTML pages for the grades and the advice phrases of a small checkup item and carries
 * out what their forms submit. Grades are drawn from the catalogue held in memory, so saving them
 * writes the table, reloads the catalogue and then shows the next page. Advice phrases are read
 * from the database each time, and a successful save or delete shows their list again. Page
 * builders return an empty string after reporting an error. The queries share one recordset in the
 * state, which must be closed before it is opened again. registerGradePages makes the functions
 * callable by name.
 */
#include "clinic/catalogue/gradepages.h"

#include "clinic/catalogue/catalogue.h"
#include "clinic/core/pages.h"
#include "clinic/core/state.h"
#include "common/dbstate.h"
#include "common/errors.h"
#include "common/fieldlimits.h"
#include "common/html.h"
#include "common/typednumber.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/ui/ui.h"

#include <cmath>
#include <optional>

namespace clinic {

using common::HtmlField;
using common::HtmlFields;
using common::ListCell;
using platform::AppError;

namespace {

const QString kModule = QStringLiteral("modSheZhi");
// Upper bound submitted for the last numeric band, which has no upper field on the page, so that a
// stored band still has two ends.
constexpr double kOpenEnd = 999999999.0;

QString pageHead(const QString& title) {
    return common::htmlHead(title, false, QString(), 90, QStringLiteral("#ffffff"), false, false);
}

QString input(const QString& type, const QString& name, const QString& id, const QString& value, int size,
              int maxLength) {
    return common::htmlInput(type, name, id, value, size, maxLength, false, QString());
}

// Grade fields: size and maximum length 10, element id = name + "ID".
QString gradeInput(bool hidden, const QString& name, int k, const QString& value) {
    // The row number is the suffix that ties the fields of one grade together: fEveryGradeStartNum
    // with k = 2 becomes fEveryGradeStartNum2, with the element id fEveryGradeStartNum2ID.
    // addOrUpdateSmallGrade cuts the same suffix off again.
    const QString n = name + QString::number(k);
    return input(hidden ? QStringLiteral("hidden") : QStringLiteral("text"), n, n + QStringLiteral("ID"), value,
                 10, 10);
}


// The item with that id, or nothing: findSmallItem answers {0, 0} for an id it
// does not know, which would be another item.
const healthSmallItem* smallItem(int id, int* bigIndex = nullptr) {
    const AppState& st = state();
    const auto [b, s] = findSmallItem(id);
    // The ranges are tested before indexing, because {0, 0} is no valid position in an empty
    // catalogue either.
    if (b < 0 || b >= st.healthItems.size() || s < 0 || s >= st.healthItems[b].smallItems.size())
        return nullptr;
    const healthSmallItem& item = st.healthItems[b].smallItems[s];
    if (item.id != id)
        return nullptr;
    // Written only when the item is found; otherwise the caller's value stays as it was.
    if (bigIndex)
        *bigIndex = b;
    // The pointer leads into the catalogue in the shared state, so it must not be used after the
    // catalogue has been reloaded.
    return &item;
}

// Builds the table with one row per grade. Fewer than two grades, or a type other than 1 (numeric)
// and 2 (choice), gives an empty string, and editSmallGrade then shows a form with just its hidden
// fields.
QString gradeTable(const healthSmallItem& item) {
    const int n = item.iGradeNum;
    if (n < 2 || (item.iGradeType != 1 && item.iGradeType != 2))
        return QString();
    const bool numeric = item.iGradeType == 1;
    const common::ColumnHeads heads =
        numeric ? common::ColumnHeads{QStringLiteral("等级区间(在此填入各等级数值)"), QStringLiteral("名称"),
                                      QStringLiteral("是否需要矫治")}
                : common::ColumnHeads{QStringLiteral("&nbsp;"), QStringLiteral("检测结果"),
                                      QStringLiteral("是否需要矫治")};
    const common::HtmlOptions cure = {{QStringLiteral("0"), QStringLiteral("不需矫治")},
                                      {QStringLiteral("1"), QStringLiteral("需要矫治")}};
    const QString start = QStringLiteral("fEveryGradeStartNum");
    const QString end = QStringLiteral("fEveryGradeEndNum");
    common::ListRows rows;
    for (int k = 0; k < n; ++k) {
        // The item's grade count decides the number of rows, not the grades stored. If the count
        // was raised from 2 to 4, rows 2 and 3 start from a default healthItemGrade; if it was
        // lowered, the surplus grades are not shown and disappear with the next save.
        const healthItemGrade g = k < item.grades.size() ? item.grades[k] : healthItemGrade{};
        QString band;
        if (!numeric) {
            // A choice has no band to type, but saving needs both ends, so option k is submitted
            // as k to k + 1: option 2 becomes 2 to 3.
            band = gradeInput(true, start, k, QString::number(k)) + gradeInput(true, end, k, QString::number(k + 1));
        } else if (k == 0) {
            // The first band shows only its upper limit; its start goes along hidden as 0. Three
            // grades read x<a, b<=x<c and d<=x, while two grades have just the first and the last
            // form.
            band = gradeInput(true, start, k, QStringLiteral("0")) + QStringLiteral("x<") +
                   gradeInput(false, end, k, common::numberText(g.fEveryGradeEndNum));
        } else if (k < n - 1) {
            band = gradeInput(false, start, k, common::numberText(g.fEveryGradeStartNum)) + QStringLiteral("<=x<") +
                   gradeInput(false, end, k, common::numberText(g.fEveryGradeEndNum));
        } else {
            // The last band has no visible upper limit and submits kOpenEnd, since an end field
            // that is present but blank would be refused on saving.
            band = gradeInput(false, start, k, common::numberText(g.fEveryGradeStartNum)) + QStringLiteral("<=x") +
                   gradeInput(true, end, k, common::numberText(kOpenEnd));
        }
        // The row has one cell more than there are headings: the last cell carries the row's own
        // number, where the advice list carries the record id.
        rows << common::ListRow{
            ListCell::html(band),
            ListCell::html(gradeInput(false, QStringLiteral("sEveryGradeName"), k, g.sEveryGradeName)),
            ListCell::html(common::htmlSelect(QStringLiteral("iNeedCure") + QString::number(k), cure,
                                              g.iNeedCure == 1 ? QStringLiteral("1") : QStringLiteral("0"),
                                              QString())),
            ListCell::text(QString::number(k))};
    }
    return common::htmlListTableByAction(state().noGroupHeaders, heads, rows, QStringLiteral("smallGrade"), false,
                                         false, false, -1, 0, 0, 0, 0, QString(), QString());
}

// A submitted band value as the number typed; empty, blank or anything else
// is none.
std::optional<double> numberOf(const QString& text) {
    const common::TypedNumber n = common::readTypedNumber(text);
    if (!n.taken() || n.isEmpty())
        return std::nullopt;
    return n.value();
}

// One submitted form field. The fields stay in a list, so their order is kept and the grades are
// inserted in the order in which they were submitted.
struct Pair {
    QString name;
    QString value;
};

// Ignores case and takes the first match if a name occurs twice. A missing field gives an empty
// string, which numberOf then reads as no number.
QString firstValue(const QList<Pair>& pairs, const QString& name) {
    for (const Pair& p : pairs)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p.value;
    return QString();
}

}  // namespace

QString editSmallGrade(int id) {
    try {
        // An unknown id is no error here: the page appears without a name and without grades.
        // Saving from it is what gets refused.
        const healthSmallItem* item = smallItem(id);
        HtmlFields fields;
        fields << HtmlField{QString(), item ? gradeTable(*item) : QString()};
        // The id travels with the form because addOrUpdateSmallGrade gets nothing but the
        // submitted fields to tell which item they belong to.
        fields << HtmlField{QStringLiteral("HIDDEN"),
                            input(QStringLiteral("hidden"), QStringLiteral("id"), QStringLiteral("idID"),
                                  QString::number(id), 0, 0)};
        fields << HtmlField{QStringLiteral("HIDDEN"),
                            input(QStringLiteral("hidden"), QStringLiteral("action"), QStringLiteral("actionID"),
                                  QStringLiteral("addSmallGrade"), 0, 0)};
        const QString form = QStringLiteral("addSmallGrade");
        return pageHead(QStringLiteral("体检小项目编辑")) +
               common::htmlBlockBegin(
                   QStringLiteral("修改体检小项目") + (item ? item->sName : QString()) + QStringLiteral("的各等级"),
                   form) +
               common::htmlForm(common::actionFormDef(form, QStringLiteral("完成")), fields, 1, 1) +
               common::htmlBlockEnd() + common::htmlTail();
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("editSmallGrade()"), kModule);
        return QString();
    }
}

void addOrUpdateSmallGrade(const QStringList& flatPairs) {
    try {
        QList<Pair> pairs;
        // A last name without a value is dropped: five strings give two pairs.
        for (int i = 0; i + 1 < flatPairs.size(); i += 2)
            pairs << Pair{flatPairs[i], flatPairs[i + 1]};
        const int id = common::toInt(firstValue(pairs, QStringLiteral("id")));
        int bigIndex = -1;
        const healthSmallItem* item = smallItem(id, &bigIndex);
        // A page opened before its item was deleted: its grades would belong
        // to no item.
        if (!item)
            throw AppError(-1, QStringLiteral("addOrUpdateSmallGrade"), QStringLiteral("体检小项 %1 不存在。").arg(id));
        if (item->iLocked == 1) {
            platform::ui::message(QStringLiteral("此项目为系统预定义的，不得更改！"));
            return;
        }
        // All band fields are checked before anything is deleted. The first 11 characters match
        // start and end fields alike, including the hidden ones, so each of them must hold a
        // number.
        for (const Pair& p : pairs) {
            if (p.name.left(11).compare(QLatin1String("fEveryGrade"), Qt::CaseInsensitive) == 0 &&
                !numberOf(p.value)) {
                // A value typed that is no number is named: "12,7" is no 127.
                const common::TypedNumber typed = common::readTypedNumber(p.value);
                platform::ui::message(QStringLiteral("各等级数值未填写真确!") + typed.refusal.value_or(QString()));
                return;
            }
        }
        QList<common::ColumnValue> names;
        for (const Pair& p : pairs)
            if (p.name.left(15).compare(QLatin1String("sEveryGradeName"), Qt::CaseInsensitive) == 0)
                names.append({QStringLiteral("等级名称"), QStringLiteral("checkBodyGradeTab"),
                              QStringLiteral("sEveryGradeName"), p.value});
        // Refused before the old bands are deleted.
        if (!common::checkLengths(names))
            return;
        // Copied out now, because both the index and the item pointer refer to the catalogue that
        // is reloaded below. The index is valid here since the item was found.
        const int bigId = state().healthItems[bigIndex].id;

        AppState& st = state();
        // The old grades are removed as a whole instead of being matched one by one, so a smaller
        // grade count leaves no surplus rows behind.
        st.lastSql = QStringLiteral("delete from checkBodyGradeTab where iSmallID=?");
        st.dbConnection.execute(st.lastSql, {id});
        const QString startName = QStringLiteral("fEveryGradeStartNum");
        // Each start field produces one record, and the other fields are looked up by its suffix.
        // fEveryGradeStartNum1 is 19 characters plus "1", so it is joined with fEveryGradeEndNum1,
        // sEveryGradeName1 and iNeedCure1. An end or name without a start field is not stored.
        for (const Pair& p : pairs) {
            if (p.name.left(19).compare(startName, Qt::CaseInsensitive) != 0)
                continue;
            const QString k = p.name.mid(19);
            // Can be dereferenced without a test: the check above already returned if a start
            // field held no number.
            const double start = *numberOf(p.value);
            // An end field missing from the form reads as no number; store 0
            // as the empty field it stands for would have been refused.
            const double end = numberOf(firstValue(pairs, QStringLiteral("fEveryGradeEndNum") + k)).value_or(0);
            const QString name = firstValue(pairs, QStringLiteral("sEveryGradeName") + k);
            // This field was not checked above, so a missing or unreadable value counts as 0, no
            // treatment needed; any number other than 0 is stored as 1.
            const auto cure = numberOf(firstValue(pairs, QStringLiteral("iNeedCure") + k));
            st.lastSql = QStringLiteral(
                "insert into checkBodyGradeTab (iSmallID, fEveryGradeStartNum, fEveryGradeEndNum, sEveryGradeName, "
                "iNeedCure) values (?, ?, ?, ?, ?)");
            st.dbConnection.execute(st.lastSql, {id, start, end, name, (cure && *cure != 0) ? 1 : 0});
        }

        // Must follow the inserts and precede the page, which is drawn from the reloaded
        // catalogue.
        reloadCatalogueAndTree();
        // The page belongs to itempages.cpp and is reached through its registered name. If it is
        // not registered, the grades are saved all the same and the current page stays.
        if (const auto* root = st.pageProcedures.find(QStringLiteral("editSmallItemRoot")))
            showInCurrentWindow((*root)({bigId}));
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("addOrUpdateSmallGrade()"), kModule);
    }
}

// Returns just the form block, without page head and tail, because editSmallInfo puts it below its
// list.
QString addOrEditSmallInfo(int& smallId, int phraseId) {
    try {
        AppState& st = state();
        QString text;
        if (phraseId >= 1) {
            st.lastSql = QStringLiteral("select iSmallId, sInfo from checkbodysmalliteminfotab where id=?");
            // Another function may have left the shared recordset open, so it is closed before the
            // new query.
            st.dbRecordset.close();
            st.dbRecordset.open(st.lastSql, st.dbConnection, {phraseId});
            // If the phrase is gone, the text stays empty and smallId keeps the caller's value.
            // The form still carries the phrase id, and addOrUpdateSmallInfo refuses it on saving.
            if (!st.dbRecordset.eof()) {
                smallId = common::toInt(st.dbRecordset.field(QStringLiteral("iSmallId")));
                text = st.dbRecordset.field(QStringLiteral("sInfo")).toString();
            }
            st.dbRecordset.close();
        }
        const QString form = QStringLiteral("updateSmallInfo");
        const QString hidden = QStringLiteral("hidden");
        const QString h = QStringLiteral("HIDDEN");
        const HtmlFields fields = {
            {h, input(hidden, QStringLiteral("id"), QStringLiteral("idId"), QString::number(phraseId), 0, 0)},
            {h, input(hidden, QStringLiteral("iSmallId"), QStringLiteral("iSmallIdId"), QString::number(smallId), 0,
                      0)},
            {h, input(hidden, QStringLiteral("action"), QStringLiteral("actionId"),
                      QStringLiteral("addOrUpdateSmallInfo"), 0, 0)},
            {QStringLiteral("建议"),
             input(QStringLiteral("text"), QStringLiteral("sInfo"), QStringLiteral("sInfoId"), text, 60, 255)},
        };
        return common::htmlBlockBegin(phraseId < 1 ? QStringLiteral("体检处方常用建议新增")
                                                   : QStringLiteral("体检处方常用建议修改"),
                                      form) +
               common::htmlForm(common::actionFormDef(form), fields, 20, 1) + common::htmlBlockEnd();
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("addOrEditSmallInfo()"), kModule);
        return QString();
    }
}

QString editSmallInfo(int smallId) {
    try {
        AppState& st = state();
        const healthSmallItem* item = smallItem(smallId);
        common::ListRows rows;
        if (common::countBySql(
                QStringLiteral("select count(*) as iCount from checkbodysmalliteminfotab where iSmallId=?"),
                {smallId}) > 0) {
            st.lastSql = QStringLiteral("select id, sInfo from checkbodysmalliteminfotab where iSmallId=? order by id");
            st.dbRecordset.close();
            st.dbRecordset.open(st.lastSql, st.dbConnection, {smallId});
            while (!st.dbRecordset.eof()) {
                // The second cell has no heading; it holds the phrase id that identifies the row.
                rows << common::ListRow{ListCell::text(st.dbRecordset.field(QStringLiteral("sInfo")).toString()),
                                        ListCell::text(st.dbRecordset.field(QStringLiteral("id")).toString())};
                st.dbRecordset.moveNext();
            }
            st.dbRecordset.close();
        }
        QString page = pageHead(QStringLiteral("体检项目健康建议")) +
                       common::htmlBlockBegin(QStringLiteral("设置") + (item ? item->sName : QString()) +
                                                  QStringLiteral("体检的常用建议"),
                                              QStringLiteral("addSmallInfo")) +
                       common::htmlListTableByAction(st.noGroupHeaders, {QStringLiteral("建议")}, rows,
                                                     QStringLiteral("listSmallInfo"), false, true, true, -1, 0, 0,
                                                     0, 0, QString(), QString()) +
                       common::htmlBlockEnd();
        // addOrEditSmallInfo takes its first argument by reference and may change it; a phrase id
        // of 0 selects the add form, which leaves it alone.
        int id = smallId;
        const QString block = addOrEditSmallInfo(id, 0);
        // The error has already been reported by addOrEditSmallInfo, so the half page is dropped
        // without a second message.
        if (block.isEmpty())
            return QString();
        return page + block + common::htmlTail();
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("editSmallInfo()"), kModule);
        return QString();
    }
}

// An id above 0 changes that phrase, otherwise a new one is added to iSmallId. When changing,
// iSmallId is not written; it only selects the list shown afterwards.
void addOrUpdateSmallInfo(const QString& sInfo, int iSmallId, int id) {
    if (sInfo.isEmpty()) {
        platform::ui::message(QStringLiteral("建议不可为空！"), platform::ui::Buttons::Ok, QStringLiteral("提示"),
                              platform::ui::Icon::Question);
        return;
    }
    // Filled inside the try block and shown after it, so success is announced only when the write
    // went through.
    QString done;
    try {
        AppState& st = state();
        if (id > 0) {
            // An advice text deleted meanwhile is not reported as changed.
            if (common::countBySql(QStringLiteral("select count(*) as iCount from checkbodysmalliteminfotab where id=?"),
                                   {id}) < 1)
                throw AppError(-1, QStringLiteral("addOrUpdateSmallInfo"), QStringLiteral("此建议已不存在，未能修改。"));
            st.lastSql = QStringLiteral("update checkbodysmalliteminfotab set sInfo=? where id=?");
            st.dbConnection.execute(st.lastSql, {sInfo, id});
            done = QStringLiteral("修改成功！");
        } else {
            st.lastSql = QStringLiteral("insert into checkbodysmalliteminfotab (iSmallId, sInfo) values (?, ?)");
            if (st.dbConnection.execute(st.lastSql, {iSmallId, sInfo}) < 1)
                throw AppError(-1, QStringLiteral("addOrUpdateSmallInfo"), QStringLiteral("建议未能保存。"));
            done = QStringLiteral("加入成功！");
        }
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("addOrUpdateSmallInfo()"), kModule);
        return;
    }
    platform::ui::message(done);
    const QString page = editSmallInfo(iSmallId);
    if (!page.isEmpty())
        showInCurrentWindow(page);
}

void deleteSmallInfo(int id) {
    if (platform::ui::message(QStringLiteral("删除后不能恢复，你确定要删除吗？"), platform::ui::Buttons::YesNo,
                              QStringLiteral("重要提示")) != platform::ui::Answer::Yes)
        return;
    // Has to be read before the delete, since the phrase's own record is what tells which item's
    // list to show next.
    int smallId = 0;
    try {
        AppState& st = state();
        st.lastSql = QStringLiteral("select iSmallId from checkbodysmalliteminfotab where id=?");
        st.dbRecordset.close();
        st.dbRecordset.open(st.lastSql, st.dbConnection, {id});
        const bool exists = !st.dbRecordset.eof();
        if (exists)
            smallId = common::toInt(st.dbRecordset.field(QStringLiteral("iSmallId")));
        // Closed on both paths, before the connection is used for the delete.
        st.dbRecordset.close();
        if (exists) {
            st.lastSql = QStringLiteral("delete from checkbodysmalliteminfotab where id=?");
            st.dbConnection.execute(st.lastSql, {id});
        }
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("deleteSmallInfo()"), kModule);
        return;
    }
    const QString page = editSmallInfo(smallId);
    if (!page.isEmpty())
        showInCurrentWindow(page);
}

void registerGradePages() {
    auto& reg = state().pageProcedures;
    // A missing argument reads as 0 or as empty text. A missing phrase id therefore means adding,
    // and missing text is refused as an empty phrase.
    auto intArg = [](const QVariantList& a, int i) { return i < a.size() ? common::toInt(a[i]) : 0; };
    auto textArg = [](const QVariantList& a, int i) { return i < a.size() ? a[i].toString() : QString(); };
    // The helpers are captured by value, because the registered procedures are called after this
    // function has returned.
    reg.add(QStringLiteral("editSmallGrade"), [=](const QVariantList& a) { return editSmallGrade(intArg(a, 0)); });
    // Procedures that save or delete return an empty string, as they put the next page into the
    // window themselves.
    reg.add(QStringLiteral("addOrUpdateSmallGrade"), [](const QVariantList& a) {
        addOrUpdateSmallGrade(a.isEmpty() ? QStringList() : a[0].toStringList());
        return QString();
    });
    reg.add(QStringLiteral("editSmallInfo"), [=](const QVariantList& a) { return editSmallInfo(intArg(a, 0)); });
    // Reached from the list's edit link and shown as the page: it gets the
    // advice page's head and tail, so its style sheet and script are there.
    reg.add(QStringLiteral("addOrEditSmallInfo"), [=](const QVariantList& a) {
        // A local copy is needed because the function may replace the item id with that of the
        // phrase.
        int smallId = intArg(a, 0);
        const QString block = addOrEditSmallInfo(smallId, intArg(a, 1));
        if (block.isEmpty())
            return QString();
        return pageHead(QStringLiteral("体检项目健康建议")) + block + common::htmlTail();
    });
    reg.add(QStringLiteral("addOrUpdateSmallInfo"), [=](const QVariantList& a) {
        addOrUpdateSmallInfo(textArg(a, 0), intArg(a, 1), intArg(a, 2));
        return QString();
    });
    reg.add(QStringLiteral("deleteSmallInfo"), [=](const QVariantList& a) {
        deleteSmallInfo(intArg(a, 0));
        return QString();
    });
}

}  // namespace clinic
