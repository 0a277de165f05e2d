#include "nutrition/diet/mod_yy_sw.h"

#include "common/dbstate.h"
#include "common/fieldlimits.h"
#include "common/typednumber.h"
#include "nutrition/core/errors.h"
#include "nutrition/core/frmSJ.h"
#include "nutrition/core/modPub.h"
#include "nutrition/core/modWeb.h"
#include "nutrition/core/reportwindow.h"
#include "nutrition/core/state.h"
#include "nutrition/diet/frmSelOnlyFood.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "platform/ui/ui.h"

#include <QPushButton>

#include <optional>

namespace nutrition {

using platform::AppError;

namespace {

const QString moduleName = QStringLiteral("mod_yy_sw");

struct EditorField {
    const char16_t* label;
    const char* column;
};

// The food editor's fields in page order; the only columns it ever writes.
const EditorField editorFields[] = {
    {u"类别", "iFoodClass"},   {u"食物名称", "sFoodName"}, {u"简拼", "sPinYin"},
    {u"食部%", "fPrec"},       {u"能量", "fEnergy"},       {u"蛋白质", "fProtein"},
    {u"脂肪", "fFat"},         {u"碳水化合物", "fCH2O"},   {u"钙", "fCa"},
    {u"磷", "fP"},             {u"铁", "fFe"},             {u"锌", "fZn"},
    {u"硒", "fX"},             {u"碘", "fI"},              {u"视黄醇(A)", "fWine"},
    {u"硫胺素(B1)", "fB1"},    {u"核黄素(B2)", "fB2"},     {u"尼克酸(B3)", "fAcid"},
    {u"抗坏血酸(维C)", "fC"}, {u"维D", "fD"},             {u"维E", "fE"},
    {u"备注", "sInfo"},
};

// The label the editor shows a column under.
QString editorLabel(const QString& column) {
    for (const EditorField& f : editorFields)
        if (column == QLatin1String(f.column))
            return QString::fromUtf16(f.label);
    return column;
}

// The editor's spelling of a posted column name, or "" for a name that is
// not one of its columns.
QString editorColumn(const QString& name) {
    for (const EditorField& f : editorFields)
        if (name.compare(QLatin1String(f.column), Qt::CaseInsensitive) == 0)
            return QLatin1String(f.column);
    return QString();
}

// A posted value typed by the first letter of its column: a whole number
// (the category's code, which the page's list posts) through the program's
// converter, a real (a nutrient, typed by the user) by the rule of typed
// numbers, text as posted. A nutrient that is no number of 0 or more is not
// read as 0: its refusal names it, and nothing is stored. An empty nutrient
// is stored as 0.
QVariant typedValue(const QString& column, const QString& text, std::optional<QString>& refusal) {
    switch (column.at(0).toLower().unicode()) {
    case u'i':
        return toInt(text);
    case u'f': {
        const common::TypedNumber n = common::readTypedNumber(text);
        if (n.refusal)
            refusal = editorLabel(column) + *n.refusal;
        return n.value();
    }
    default:
        return text;
    }
}

int intField(platform::Recordset& rs, const char* name) {
    const platform::Value v = rs.field(QLatin1String(name));
    if (v.isNull())
        throw AppError(94, QStringLiteral("getFoodSort"), QStringLiteral("无效使用 Null: ") + QLatin1String(name));
    return toInt(v);
}

QString hiddenAction(const QString& value, int maxLength) {
    return htmlInput(QStringLiteral("hidden"), QStringLiteral("action"), QStringLiteral("actionID"), value, 16,
                     maxLength, 0, QString(), QString(), QString());
}

QString pageHead(const QString& title) {
    return htmlHead(title, QString(), 90, QStringLiteral("#ffffff"), false, false, false);
}

// MariaDB's "table doesn't exist".
bool isMissingTable(const AppError& e) { return e.number() == 1146 || e.sqlState() == QLatin1String("42S02"); }

int referenceCount(const QString& sql) {
    try {
        state().lastSql = sql;
        platform::Recordset rs;
        rs.open(sql, state().dbConnection);
        return rs.eof() ? 0 : toInt(rs.field(QStringLiteral("iCount")));
    } catch (const AppError& e) {
        if (isMissingTable(e))
            return 0;
        throw;
    }
}

}  // namespace

void getFoodSort() {
    AppState& st = state();
    try {
        st.lastSql = QStringLiteral("select count(*) as iCount from foodsorttab_new where iFId<>0 order by iFoodClass asc");
        const int n = common::countBySql(st.lastSql);
        st.lastSql = QStringLiteral("select id,iFoodClass,sFoodClassName,iLock from foodsorttab_new where iFId<>0 order by iFoodClass asc");
        st.dbRecordset.open(st.lastSql, st.dbConnection);
        if (n <= 0) {
            st.dbRecordset.close();
            return;
        }
        st.foodSorts = QList<FoodSort>(n);
        for (int i = 0; !st.dbRecordset.eof(); ++i, st.dbRecordset.moveNext()) {
            if (i >= n)
                throw AppError(platform::errSubscript, QStringLiteral("getFoodSort"), QStringLiteral("下标越界"));
            FoodSort& s = st.foodSorts[i];
            s.id = intField(st.dbRecordset, "id");
            s.iFoodClass = intField(st.dbRecordset, "iFoodClass");
            s.sFoodClassName = st.dbRecordset.field(QStringLiteral("sFoodClassName")).toString();
            s.iLock = intField(st.dbRecordset, "iLock");
        }
        st.dbRecordset.close();
    } catch (const AppError& e) {
        reportError(e, QStringLiteral("getFoodSort()"), moduleName);
    }
}

FoodReference foodReference(int id) {
    const QString n = QString::number(id);
    if (referenceCount(QStringLiteral("select count(*)  as iCount from nutritionalltab where iFoodID=") + n) > 0 ||
        referenceCount(QStringLiteral("select count(*)  as iCount from nutritionfacttab where iFactFoodID=") + n) > 0)
        return FoodReference::Recipe;
    if (referenceCount(QStringLiteral("select count(*)  as iCount from nutritionallonecookfoodtab where iFoodID=") + n) > 0)
        return FoodReference::HomeDish;
    return FoodReference::None;
}

QString addNewFood() {
    AppState& st = state();
    if (st.dbRecordset.isOpen()) {
        platform::ui::message(QStringLiteral("正在运算其他种类的食物，稍等再运算此类食物!"), platform::ui::Buttons::Ok,
                              QStringLiteral("提示"));
        return QString();
    }
    try {
        QString page = pageHead(QStringLiteral("新增食物"));
        page += htmlBlockBegin(QStringLiteral("添加一个新的食物--每1000克毛重含营养量"), QStringLiteral("addFood"), true);
        getFoodSort();
        if (st.foodSorts.isEmpty())
            throw AppError(platform::errSubscript, QStringLiteral("addNewFood"), QStringLiteral("没有食物类别"));
        SelectOptions options;
        for (const FoodSort& s : st.foodSorts)
            options.append({QString::number(s.iFoodClass), s.sFoodClassName});
        FormFields fields;
        for (const EditorField& f : editorFields) {
            const QString name = QLatin1String(f.column);
            const QString control =
                name == QLatin1String("iFoodClass")
                    ? htmlSelect(name, options, options.first().value, QString(), QString(), QString())
                    : htmlInput(QStringLiteral("text"), name, name + QStringLiteral("Id"), QString(), 16, 20, 0,
                                QString(), QString(), QString());
            fields.append({QString::fromUtf16(f.label), control});
        }
        fields.append({QStringLiteral("HIDDEN"), hiddenAction(QStringLiteral("addFood"), 16)});
        QStringList formDef = actionFormDef(QStringLiteral("addFood"));
        page += htmlForm(formDef, fields, 30, 95, QString(), 0);
        page += htmlBlockEnd(false);
        page += htmlTail();
        return page;
    } catch (const AppError& e) {
        reportError(e, QStringLiteral("addNewFood()"), moduleName);
        return QString();
    }
}

void addOrUpdateFood(frmWEB_C& window, const common::ParamPairs& pairs, int id) {
    AppState& st = state();
    if (getParam(pairs, QStringLiteral("sFoodName")).isEmpty() || getParam(pairs, QStringLiteral("sPinYin")).isEmpty()) {
        platform::ui::message(QStringLiteral("“食物名称”和“简拼”必须填写！"));
        return;
    }
    try {
        // Posted names choose columns only by matching the editor's own
        // names; a forged or repeated name never reaches the statement.
        QStringList columns;
        platform::Params values;
        QList<common::ColumnValue> texts;
        for (const common::paramPair& p : pairs) {
            const QString column = editorColumn(p.name);
            if (column.isEmpty() || columns.contains(column))
                continue;
            columns << column;
            std::optional<QString> refusal;
            values << typedValue(column, p.value, refusal);
            if (refusal) {
                platform::ui::message(*refusal);
                return;
            }
            texts.append({editorLabel(column), QStringLiteral("foodtab_new"), column, p.value});
        }
        // The server would store a longer text cut without a word.
        if (!common::checkLengths(texts))
            return;
        if (id < 1) {
            QStringList marks;
            for (qsizetype i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            st.lastSql = QStringLiteral("insert into foodtab_new (") + columns.join(u',') + QStringLiteral(") values (") +
                         marks.join(u',') + QStringLiteral(")");
        } else {
            st.lastSql = QStringLiteral("update foodtab_new set ") + columns.join(QStringLiteral("=?,")) +
                         QStringLiteral("=? where id=?");
            values << id;
        }
        st.dbConnection.execute(st.lastSql, values);
    } catch (const AppError& e) {
        reportError(e, QStringLiteral("addOrUpdateFood()"), moduleName);
        return;
    }
    if (id < 1) {
        const auto answer = platform::ui::message(QStringLiteral("加入成功！是否继续添加新的？"),
                                                  platform::ui::Buttons::YesNo, QStringLiteral("重要提示"));
        if (answer == platform::ui::Answer::Yes) {
            const QString page = addNewFood();
            if (!page.isEmpty())
                window.showPageHere(page);
        } else {
            window.closeQueued();
        }
    } else {
        platform::ui::message(QStringLiteral("修改成功！"));
        window.closeQueued();
    }
    if (st.reloadFoodList)
        st.reloadFoodList();
}

QString age0GuidePage() {
    try {
        QString page = pageHead(QStringLiteral("0岁进餐标准"));
        // The text area takes the width of its cell: at its hundred columns
        // it would push the page past the report window (the label squeezed
        // into a column of single characters, the text cut at the right).
        page += QStringLiteral("<style type=text/css>#age0JCID { width: 100%; box-sizing: border-box; }</style>\r\n");
        page += htmlBlockBegin(QStringLiteral("0岁进餐标准"), QStringLiteral("updateAge0"), true);
        // The browser drops a line break that stands right after the text
        // area's opening tag; a second one keeps the guide's own.
        QString text = state().age0Guide;
        if (text.startsWith(u'\r') || text.startsWith(u'\n'))
            text.prepend(QStringLiteral("\r\n"));
        const QStringList area = {QStringLiteral("age0JC"), QStringLiteral("age0JCID"), text,
                                  QStringLiteral("20"), QStringLiteral("100")};
        const FormFields fields = {{QStringLiteral("0岁进餐标准"), htmlTextarea(area)},
                                   {QStringLiteral("HIDDEN"), hiddenAction(QStringLiteral("updateAge0"), 50)}};
        QStringList formDef = actionFormDef(QStringLiteral("updateAge0"));
        page += htmlForm(formDef, fields, 30, 95, QString(), 0);
        page += htmlBlockEnd(false);
        page += htmlTail();
        return page;
    } catch (const AppError&) {
        return QString();
    }
}

void saveAge0Guide(const common::ParamPairs& pairs) {
    AppState& st = state();
    // A text area posts its line ends as LF; the guide keeps CR LF, which is
    // what the guidance report turns into line breaks.
    QString text = getParam(pairs, QStringLiteral("age0JC"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    try {
        st.lastSql = QStringLiteral("select * from  appParamTab  where sParamName='age0JC'");
        st.dbRecordset.open(st.lastSql, st.dbConnection);
        const bool found = !st.dbRecordset.eof();
        st.dbRecordset.close();
        if (found) {
            st.lastSql = QStringLiteral("update appParamTab set sParamValue=? where sParamName='age0JC'");
            st.dbConnection.execute(st.lastSql, {text});
        } else {
            st.lastSql = QStringLiteral("insert into appParamTab (sParamName,sParamValue) values ('age0JC',?)");
            st.dbConnection.execute(st.lastSql, {text});
        }
    } catch (const AppError& e) {
        // The text in use stays the stored one, so that what the report
        // shows is what the next start will show.
        reportError(e, QStringLiteral("saveAge0Guide()"), moduleName);
        return;
    }
    st.age0Guide = text;
    platform::ui::message(QStringLiteral("更新成功！"));
}

void registerFoodLibrary() {
    AppState& st = state();
    const ReportActionHandler store = [](const ReportAction& a) { addOrUpdateFood(a.window, a.pairs, a.recordId); };
    st.reportActions.add(QStringLiteral("addFood"), store);
    st.reportActions.add(QStringLiteral("updateFood"), store);
    st.reportActions.add(QStringLiteral("updateAge0"), [](const ReportAction& a) { saveAge0Guide(a.pairs); });
    // The guidance frame's buttons "常用食物管理" and "0岁进餐设置", connected
    // once however often the program's modules are registered.
    static bool attached = false;
    if (attached)
        return;
    attached = true;
    st.mainWindowAttachments.append([](frmSJ& w) {
        QObject::connect(w.cmdCYFood, &QPushButton::clicked, &w, [&w] { openFoodLibrary(&w); });
        QObject::connect(w.cmdSZ, &QPushButton::clicked, &w, [] { openReportWindow(age0GuidePage()); });
    });
}

}  // namespace nutrition
