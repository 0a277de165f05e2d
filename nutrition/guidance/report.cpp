/*
 * Turns the entries of the main window into a guidance report, an HTML page that is returned for
 * display and stored as a record. tj_report wraps runReport and turns its exceptions into an empty
 * result. runReport commits the open entries, reads the numbers, stores settings, grades the
 * growth, works out the needs, and only then has guidancePage join the HTML blocks. The blocks
 * read the window directly, so the age and energy shares must be set on it before the page is
 * built. An empty string means that the run stopped and no record was appended.
 */
#include "nutrition/guidance/report.h"

#include "common/growthrating.h"
#include "common/html.h"
#include "common/typednumber.h"
#include "nutrition/core/checktab.h"
#include "nutrition/core/errors.h"
#include "nutrition/core/frmSJ.h"
#include "nutrition/core/modPub.h"
#include "nutrition/core/modWeb.h"
#include "nutrition/core/state.h"
#include "nutrition/guidance/advice.h"
#include "nutrition/guidance/growth.h"
#include "nutrition/guidance/recipe.h"
#include "platform/base/apperror.h"
#include "platform/grid/grid.h"
#include "platform/settings/settings.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>

#include <array>

namespace nutrition {

namespace {

// Application and section under which the limits, units and staff names are kept in the settings.
// Changing either one makes the values kept by earlier runs unreachable.
const QString app = QStringLiteral("tolvan");
const QString mcv = QStringLiteral("mcv");

// Layout table without borders; T1 differs from it only in having them. Both leave the table open,
// so the block that uses one must add the closing tag.
const char* const T0 =
    "<table style='border-collapse: collapse; font-size: 11pt' id='table1' border='0' borderColorLight='#000000' "
    "width='100%' cellspacing='0' cellpadding='0' bordercolordark='#000000'>";
const char* const T1 =
    "<table style='border-collapse: collapse; font-size: 11pt' id='table1' border='1' borderColorLight='#000000' "
    "width='100%' cellspacing='0' cellpadding='0' bordercolordark='#000000'>";
const char* const HR = "<hr noshade size='0' color='#000000'>";
const char* const TD = "    <td style='font-size: 11pt'>";
// Opens a cell and a bold run; the text that follows has to close both.
const char* const TDB = "    <td style='font-size: 11pt'><b>";

// The literals hold Chinese text as UTF-8 bytes, so they are decoded explicitly.
QString L(const char* s) { return QString::fromUtf8(s); }
// For text typed by users or taken from the state, which must not be read as markup.
QString esc(const QString& s) { return common::htmlEscape(s); }
// An invalid date gives an empty text.
QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Index of the checked option, which guidanceBlock maps to its content: 0 recipes, 1 trace-element
// advice, 2 both. With none checked the result is -1 and the guidance part of the page stays
// empty.
int checkedKind(const frmSJ& w) {
    for (int i = 0; i < 3; ++i)
        if (w.optSP[i]->isChecked())
            return i;
    return -1;
}

// Height and weight are printed as their boxes show them, not from the parsed numbers, so the
// boxes must have been committed first.
QString childBlock(const frmSJ& w) {
    QString h = L(T0) + L("<tr>") + L("<td style='font-size: 11pt'><b>姓名：") + esc(w.txtName->text()) + L("</b></td>") +
                L(TDB) + L("性别：</b>") + esc(w.cmbSex->currentText()) + L("</td>") + L(TDB) + L("出生日期：</b>") +
                dateText(w.dtBirthday->date()) + L("</td>") + L(TDB) + L("测评日期：</b>") +
                dateText(w.dtCheckDate->date()) + L("</td>") + L(TDB) + L("测评年龄：</b>") + esc(w.txtAge->text()) +
                L("</td>") + L("</tr>");
    // Five columns, like the row above: three single cells and an address that spans two.
    h += L("<tr>") + L("<td style='font-size: 11pt'><b>身高：</b>") + esc(w.txtHeight->text()) + L("</td>") + L(TDB) +
         L("体重：</b>") + esc(w.txtWeight->text()) + L("</td>") + L(TDB) + L("幼儿园：</b>") +
         esc(w.comSchool->currentText()) + L("</td>") + L("    <td style='font-size: 11pt' colspan=2><b>地址：</b>") +
         esc(w.txtAddr->text()) + L("</td>") + L("</tr>") + L("</table>") + L(HR);
    return h;
}

// Prints the first three staff names; the fourth, comYS[3], appears only in the combined guidance.
// The report date is the state's today, which can differ from the check date printed in the child
// block.
QString staffBlock(const frmSJ& w) {
    return L(T0) + L("<tr>") + L("    <td><b>送检员：</b>") + esc(w.comYS[0]->currentText()) + L("</td>") +
           L("    <td><b>检验师：</b>") + esc(w.comYS[1]->currentText()) + L("</td>") + L("    <td><b>审核者：</b>") +
           esc(w.comYS[2]->currentText()) + L("</td>") + L("    <td><b>报告日期：</b>") + dateText(state().today()) +
           L("&nbsp;</td>") + L("</tr>") + L("</table>") + L(HR);
}

// Grid row r belongs to entry r - 1 of wlysHZArr. The columns read are 2 and 3 for the limits, 4
// for the measured value, 5 for the unit and 6 for the mark.
QString elementBlock(const frmSJ& w) {
    QString h = L(T0) + L("<tr>") + L("<td style='font-size: 11pt'><b>项目</b></td>") + L(TDB) + L("结果</b></td>") +
                L(TDB) + L("参考值</b></td>") + L(TDB) + L("单位</b></td>") + L(TDB) + L("评价</b></td>") + L("</tr>");
    for (int r = 1; r <= 6; ++r) {
        const QString measured = w.GridTJ->cellText(r, 4);
        // An element without a value was not measured and gets no row. With none measured, the
        // heading row still appears.
        if (measured.isEmpty())
            continue;
        h += L("<tr>") + L(TDB) + w.wlysHZArr.value(r - 1).left(1) + L("</b></td>") + L(TDB) + esc(measured) +
             L("</b></td>") + L(TD) + esc(w.GridTJ->cellText(r, 2)) + L("-") + esc(w.GridTJ->cellText(r, 3)) +
             L("</td>") + L(TD) + esc(w.GridTJ->cellText(r, 5)) + L("</td>") + L(TD) + esc(w.GridTJ->cellText(r, 6)) +
             L("</td>") + L("</tr>");
    }
    return h + L("</table>") + L(HR);
}

// The comment goes in unescaped, so whoever fills overallComment must supply text that is fit for
// HTML.
QString summaryBlock(const frmSJ& w, const GuidancePageValues& v) {
    QString h = L("<div align=left><b>综评：</b>") + v.overallComment;
    // Needs are printed from the age of two years on, whereas recipes start at one year.
    if (w.childAgeYM[0] > 1)
        h += L("    <b>根据生长情况，每日营养需求</b>：热量") + common::numberText(v.needs.energy) + L("千卡，蛋白质") +
             common::formatFixed(v.needs.protein, 1) + L("克，脂肪") + common::formatFixed(v.needs.fat, 1) +
             L("克，碳水化合物") + common::formatFixed(v.needs.carbohydrate, 1) + L("克。");
    return h + L("</div>") + L(HR);
}

// The content depends on the full years of age: below 1 the stored guide text, at 1 two recipes,
// from 2 on two recipes and the note about the brackets.
QString recipeSection(frmSJ& w, const RecipeTargets& t) {
    const int years = w.childAgeYM[0];
    QString h;
    if (years > 0) {
        // Two separate draws, the second with the bean-product line, so the two menus can share
        // foods.
        h = L(" <div align=center><b>食谱一</b></div>") + L(" ") + oneDay(w, t, false) +
            L(" <br><div align=center><b>食谱二</b></div>") + L(" ") + oneDay(w, t, true);
    } else {
        // Escaping has to come first, or the ampersands of the inserted &nbsp; would be escaped as
        // well. "6月龄 母乳\r\n辅食 米粉" becomes "6月龄&nbsp;母乳<br>辅食&nbsp;米粉". Only the pair \r\n makes a
        // line break.
        QString guide = esc(state().age0Guide);
        guide.replace(u' ', QStringLiteral("&nbsp;")).replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
        h = L(T1) + L(" <tr><td>") + guide + L("</td></tr></table>");
    }
    // In the note's example, two thirds of 124 g chicken and one third of 234 g fish are about 83
    // g and 78 g.
    if (years > 1)
        h += L(" <div align=left>注：1、【】中表示任选一个或多个，选一个时用全量，选多个时按比例用量。如【鸡肉124克、鲫鱼234克】，"
               "可选124克鸡肉或234克鲫鱼，也可同时选2/3的鸡肉+1/3的鲫鱼。") +
             L("</div>");
    return h;
}

// Calls into the recipes and the advice, which run database statements, so building the page can
// throw.
QString guidanceBlock(frmSJ& w, const RecipeTargets& t) {
    switch (checkedKind(w)) {
    case 0: return recipeSection(w, t);
    case 1: return oneWLYS(w);
    case 2:
        // Both parts under their own headings, the advice first, with a forced page break so that
        // the recipes print on a new sheet.
        return L("<table border=0 width=100%><tr><td width=30%><font size=3><b>营养平衡建议</b></font></td><td><b>营养师："
                 "</b>") +
               esc(w.comYS[3]->currentText()) + L("</td></tr></table>") + L(HR) + oneWLYS(w) + L(HR) +
               L("<br clear=all style='page-break-before:always'>") +
               L("<table border=0 width=100%><tr><td width=30%><font size=3><b>推荐食谱</b></font></td></tr></table>") +
               recipeSection(w, t);
    default: return {};
    }
}

QString lightsAndFooter() {
    const AppState& st = state();
    return L(HR) +
           L("<b>绿灯食品(建议食用)</b>：瘦肉&nbsp;鱼&nbsp;虾&nbsp;豆腐&nbsp;豆浆&nbsp;肝&nbsp;白菜&nbsp;芹菜&nbsp;萝卜&nbsp;扁豆&nbsp;"
             "菜花&nbsp;黄瓜&nbsp;冬瓜&nbsp;香菇&nbsp;西红柿&nbsp;豆芽&nbsp;蘑菇&nbsp;韭菜&nbsp;茄子等<br>") +
           L("<b>红灯食品(限制食用)</b>：糖&nbsp;巧克力&nbsp;甜饮料&nbsp;甜点心&nbsp;快餐食品&nbsp;油炸食品&nbsp;膨化食品&nbsp;"
             "肥肉&nbsp;黄油&nbsp;等。") +
           L(HR) + L("<div>指导单位：") + esc(st.companyName) + L("&nbsp;") + esc(st.companyTel) + L("&nbsp;") +
           L("</div>");
}

// Step 3: the limits and units of the element grid and the staff names.
void storeWindowSettings(const frmSJ& w) {
    for (int r = 1; r <= 6; ++r) {
        // The element's key completes the setting name: for fCa the names are min_fCa, max_fCa and
        // dw_fCa.
        const QString key = w.wlysArr.value(r - 1);
        platform::settings::save(app, mcv, L("min_") + key, w.GridTJ->cellText(r, 2));
        platform::settings::save(app, mcv, L("max_") + key, w.GridTJ->cellText(r, 3));
        platform::settings::save(app, mcv, L("dw_") + key, w.GridTJ->cellText(r, 5));
    }
    for (int i = 0; i < 4; ++i)
        platform::settings::save(app, mcv, L("ys_") + QString::number(i), w.comYS[i]->currentText());
}

// Goes by the marks in column 6 and does not compare values with limits itself, so the marks must
// be up to date. "↑" on 钙 and "↓" on 铁 give "钙超标，铁不足"; a row with any other mark adds nothing.
QString elementFindings(const frmSJ& w) {
    QString comment;
    for (int r = 1; r <= 6; ++r) {
        const QString mark = w.GridTJ->cellText(r, 6);
        QString finding;
        if (mark.compare(L("↑"), Qt::CaseInsensitive) == 0)
            finding = w.wlysHZArr.value(r - 1).left(1) + L("超标");
        else if (mark.compare(L("↓"), Qt::CaseInsensitive) == 0)
            finding = w.wlysHZArr.value(r - 1).left(1) + L("不足");
        if (finding.isEmpty())
            continue;
        if (!comment.isEmpty())
            comment += L("，");
        comment += finding;
    }
    return comment;
}

// The child's id in the tag of txtNo; 0 when it is empty or no id.
int childId(const frmSJ& w) {
    try {
        return toInt(w.txtNo->property("tag").toString());
    } catch (const platform::AppError&) {
        // A missing id does not stop the report; it is stored with child id 0.
        return 0;
    }
}

// Thrown once the user has been told the reason, to leave runReport from within a helper. It is no
// std::exception, so tj_report catches it by its own type and shows no error window.
struct Refused {};

// A box's number: its rule took it when the window was committed.
double boxNumber(const QLineEdit* box, common::NumberKind kind = common::kNonNegativeNumber) {
    return common::readTypedNumber(box->text(), kind).value();
}

// Steps 8 and 9: the meal shares stored, then checked.
void storeAndCheckShares(const std::array<double, 3>& shares) {
    AppState& st = state();
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        // Stored before the checks below, so shares that are refused remain in the state and in
        // the parameters.
        st.mealShares[i] = shares[size_t(i)];
        saveAppParam(L("dbBreakPrec") + QString::number(i), common::numberText(st.mealShares[i]));
        sum += st.mealShares[i];
    }
    const auto refuse = [](const char* text) {
        platform::ui::message(L(text));
        throw Refused{};
    };
    // Shares of 30, 40 and 20 add up to 90 and stop here.
    if (sum != 100)
        refuse("各餐营养比例之和必须为100。");
    // A negative share passes the sum and prints negative grams; lunch and
    // supper of 0 leave nothing to split the rest of the day by.
    if (st.mealShares[0] < 0 || st.mealShares[1] < 0 || st.mealShares[2] < 0)
        refuse("各餐营养比例不能为负数。");
    // Shares of 100, 0 and 0 pass both checks above and are stopped here.
    if (st.mealShares[1] + st.mealShares[2] == 0)
        refuse("午餐和晚餐的营养比例之和不能为0。");
}

// The order matters: everything that can be refused by a box is read first, then settings are
// stored, and the record comes last. Each early return gives an empty page, but what was stored up
// to that point stays stored.
QString runReport(frmSJ& w) {
    AppState& st = state();
    // An element value or limit the grid refused is not in it, nor a date
    // a picker refused: no report on what they held before; they have said
    // why.
    if (!platform::ui::commitForSave(&w))
        return {};
    // Every number typed into a box (height, weight, the meal shares) was read
    // by its box's rule there, before anything is stored.
    const int sex = w.cmbSex->currentText().compare(L("男"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    const double height = boxNumber(w.txtHeight);
    const double weight = boxNumber(w.txtWeight);
    // Read as signed numbers, so that a negative share gets as far as storeAndCheckShares and its
    // own message.
    std::array<double, 3> mealShares{};
    for (int i = 0; i < 3; ++i)
        mealShares[size_t(i)] = boxNumber(w.txtPrecBreak[i], common::kSignedNumber);
    // The boxes accept 0, which cannot be graded, so it is refused here while nothing has been
    // stored yet.
    if (!(height > 0 && weight > 0)) {
        platform::ui::message(L("身高体重请正确输入！"));
        return {};
    }
    // From here on the limits, units and staff names are kept even if the run stops later.
    storeWindowSettings(w);
    GuidancePageValues v;
    v.overallComment = elementFindings(w);

    w.childSexCode = sex;
    // Set before the grading and the page, since summaryBlock and the recipes read the age from
    // the window.
    w.childAgeYM = common::ageYearsMonths(w.dtBirthday->date(), w.dtCheckDate->date());
    // A stored standard outside 1..6 selects no entry: the run keeps the
    // standard as loaded, whose tables are the first standard's.
    if (w.cmbModel->currentIndex() >= 0)
        st.whModel = toInt(w.cmbModel->currentData());
    saveAppParam(L("iWHModel"), QString::number(st.whModel));

    // Shared by the four growth calls below. Once it is set, the remaining ones are skipped and
    // the run ends without a page.
    bool failed = false;
    const QString sexText = QString::number(sex);
    bool heightOnFallback = false, weightOnFallback = false;
    const int heightRating = getHeightRate(w.childAgeYM, sexText, height, &failed, &heightOnFallback);
    const int weightRating = failed ? 0 : getWeightRate(w.childAgeYM, sexText, weight, &failed, &weightOnFallback);
    // A measurement that no child can have is most likely a slip (950 for
    // 95.0): reported and stored only when the user says so, with no band.
    // So is a weight that no child of the height has, when both are within
    // their limits for the age. A report made all the same makes no growth
    // status of them, and its record stores none (the history shows none,
    // not "正常").
    bool judged = true;
    if (!failed) {
        const QString heightNamed =
            L("身高") + common::readTypedNumber(w.txtHeight->text(), common::kNonNegativeNumber).text;
        const QString weightNamed =
            L("体重") + common::readTypedNumber(w.txtWeight->text(), common::kNonNegativeNumber).text;
        // Sorted by whether the rating came from the fallback, so that the question can word the
        // two cases differently.
        QStringList implausible, onFallback;
        if (heightRating == common::kImplausibleRating)
            (heightOnFallback ? onFallback : implausible) << heightNamed;
        if (weightRating == common::kImplausibleRating)
            (weightOnFallback ? onFallback : implausible) << weightNamed;
        std::optional<common::ImplausibleWeightForHeight> forHeight;
        if (implausible.isEmpty() && onFallback.isEmpty() && isImplausibleWeightForHeight(weight, height, sex))
            forHeight = common::ImplausibleWeightForHeight{weightNamed, heightNamed};
        const QString question = common::implausibleMeasuresQuestion(implausible, forHeight, onFallback);
        if (!question.isEmpty() &&
            platform::ui::message(question, platform::ui::Buttons::YesNo) != platform::ui::Answer::Yes)
            return {};
        // An empty question means nothing was implausible. Getting here with a question means the
        // user answered yes, and the growth status is then left out of the record.
        judged = question.isEmpty();
    }
    const double deviation = failed ? 0 : getWH(weight, height, sex, &failed);
    int status = 0;
    const QString statusText =
        failed ? QString() : getWHInfo(weight, height, weightRating, heightRating, sex, w.childAgeYM, status, &failed);
    if (failed)
        return {};
    // The element findings come first, then the two ratings, then the status text if there is one.
    // The separator is added only after existing findings, so the comment never starts with a
    // comma.
    if (!v.overallComment.isEmpty())
        v.overallComment += L("，");
    v.overallComment += L("身高等级") + common::getRateName(heightRating) + L("，体重等级") + common::getRateName(weightRating);
    if (!statusText.isEmpty())
        v.overallComment += L("，") + statusText;

    // Throws Refused when the shares do not fit, which ends the run before the needs are worked
    // out.
    storeAndCheckShares(mealShares);

    EnergyShares shares;
    NeedsInputs in{w.childAgeYM, sex, weight, status, deviation};
    const NeedsResult needs = workOutNeeds(in, w.nutrientRefTable, shares);
    // Taken over even when the needs are not ready; the other three shares change only after a
    // complete result.
    w.animalEnergyShare = shares.animalEnergyShare;
    if (!needs.ready)
        return {};
    w.cerealEnergyShare = shares.cerealEnergyShare;
    w.vegetableEnergyShare = shares.vegetableEnergyShare;
    w.fruitEnergyShare = shares.fruitEnergyShare;
    v.needs = needs.needs;
    v.targets = needs.targets;

    // Built once and used for both the record and the return value. The recipes are drawn at
    // random, so a second call could give a page that differs from the stored one. A statement
    // that throws in here leaves no record.
    const QString page = guidancePage(w, v);

    checktab::StoredReport record;
    record.kind = checktab::guidanceReport;
    record.checkDate = w.dtCheckDate->date();
    record.childId = childId(w);
    record.height = height;
    record.weight = weight;
    record.heightRating = heightRating;
    record.weightRating = weightRating;
    // Otherwise the field keeps its unset state, which the history shows as no status.
    if (judged)
        record.growthStatus = status;
    record.growthStandard = st.whModel;
    record.malnutritionMethod = 0;
    record.web = page;
    checktab::appendReport(record);
    return page;
}

}  // namespace

// Needs the age and energy shares already set on the window, as runReport does. The result is a
// fragment that starts without a head.
QString guidancePage(frmSJ& w, const GuidancePageValues& v) {
    return L("<p align='center'><b><font size='5'>饮食健康管理计划</font></b></p>") + childBlock(w) + staffBlock(w) +
           elementBlock(w) + summaryBlock(w, v) + guidanceBlock(w, v.targets) + lightsAndFooter() + htmlTail();
}

QString tj_report(frmSJ& w) {
    try {
        return runReport(w);
    } catch (const Refused&) {
        // The user has already seen the message, so nothing more is shown.
        return {};
    } catch (const platform::AppError& e) {
        reportError(e, L("tj_report()"), L("frmSJ"));
        return {};
    } catch (const std::exception& e) {
        // The text of a standard exception is a byte string and is decoded in the system's local
        // encoding.
        reportError(QString::fromLocal8Bit(e.what()), QString(), L("tj_report()"), L("frmSJ"), showErrorWindow);
        return {};
    }
}

}  // namespace nutrition
