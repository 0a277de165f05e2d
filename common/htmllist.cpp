#include "common/html.h"

#include "common/values.h"
#include "platform/base/apperror.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <utility>

namespace common {

using namespace Qt::StringLiterals;

QString& ListCell::operator[](int field) {
    return const_cast<QString&>(std::as_const(*this)[field]);
}

const QString& ListCell::operator[](int field) const {
    switch (field) {
    case 0: return colSpan;
    case 1: return rowSpan;
    case 2: return content;
    case 3: return lock;
    }
    throw platform::AppError(platform::errSubscript, u"ListCell"_s, u"下标越界"_s);
}

namespace {
const QString crlf = QStringLiteral("\r\n");

QString spanOf(const QString& span) {
    return span.isEmpty() ? u"1"_s : span;
}

// What tells the two list tables apart: the table start, the query of a
// record's link and the query of a pager link.
struct ListStyle {
    QString tableStart;
    bool showMore = false;
    bool showEdit = false;
    bool showDelete = false;
    int pageCount = 0;
    int nowPage = 0;
    int pageSize = 0;
    // "methodName=M" or "action=P" + "More": the link's query before "&id=".
    std::function<QString(const QString& kind)> recordQuery;
    // True when recordQuery gives the same text for a kind all along, so it
    // is asked once per table instead of once per link.
    bool queriesFixed = false;
    // The whole query of a link to page n.
    std::function<QString(int page)> pageQuery;

    PageDialect dialect = PageDialect::Clinic;

    bool anyLink() const { return showMore || showEdit || showDelete; }
};

// The defaults go back into the caller's arrays, as the page builders'
// callers read them after a call.
void defaultSpans(QString& colSpan, QString& rowSpan) {
    colSpan = spanOf(colSpan);
    rowSpan = spanOf(rowSpan);
}

QString groupHeadingRow(GroupHeaders& groupHeaders) {
    QString s;
    for (GroupHeader& g : groupHeaders) {
        defaultSpans(g.colSpan, g.rowSpan);
        s += u"<td  align='center' bgColor='#f7f7f7' rowspan='"_s + htmlEscape(g.rowSpan) + u"' colspan='"_s +
             htmlEscape(g.colSpan) + u"'><b>"_s + g.text + u"</b></td>"_s + crlf;
    }
    return s;
}

bool needsEscape(const QString& text) {
    for (QChar c : text)
        if (c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'')
            return true;
    return false;
}

// A record link's query as it is written into the page.
QString escapedRecordQuery(const ListStyle& style, const QString& kind) {
    const QString query = style.recordQuery(kind);
    return needsEscape(query) ? htmlEscapeQuery(query) : query;
}

// fixed: the escaped queries of "More", "Edit" and "Delete" when they are
// fixed for the table, else null.
void appendRecordLinks(QString& s, const ListStyle& style, const QString& id, const QString* fixed) {
    // Otherwise the method names are read for every link (from the window
    // that is current at that moment).
    const QString safeId = needsEscape(id) ? htmlEscapeQuery(id) : id;
    auto link = [&](int k, const QString& kind, const QString& elementId, const QString& end) {
        s += u"<a href='javascript:noAction();' value='"_s;
        s += fixed ? fixed[k] : escapedRecordQuery(style, kind);
        s += u"&id="_s;
        s += safeId;
        s += u"' id='"_s;
        s += elementId;
        s += safeId;
        s += u"'>"_s;
        s += end;
        s += crlf;
    };
    if (style.showMore)
        link(0, u"More"_s, u"moreID"_s, u"报表</a>&nbsp;"_s);
    if (style.showEdit)
        link(1, u"Edit"_s, u"editID"_s, u"修改</a>&nbsp;"_s);
    if (style.showDelete)
        link(2, u"Delete"_s, u"deleteID"_s, u"删除</a>&nbsp"_s);
}

// Appends text escaped as htmlEscape does, without a copy when it holds
// nothing to escape (most cells of a list).
void appendEscaped(QString& out, const QString& text) {
    if (needsEscape(text))
        out += htmlEscape(text);
    else
        out += text;
}

QString recordRows(const ListStyle& style, ListRows& rowCells) {
    QString s;
    s.reserve(rowCells.size() * 512);
    int linked = 0;
    QString fixedQueries[3];
    const bool fixed = style.queriesFixed && style.anyLink() && !rowCells.isEmpty();
    if (fixed) {
        if (style.showMore)
            fixedQueries[0] = escapedRecordQuery(style, u"More"_s);
        if (style.showEdit)
            fixedQueries[1] = escapedRecordQuery(style, u"Edit"_s);
        if (style.showDelete)
            fixedQueries[2] = escapedRecordQuery(style, u"Delete"_s);
    }
    // Long lists keep the window painted while they are built: the events
    // are taken before the first record and then a few times a second, not
    // once a row, which would cost more than building the row.
    QElapsedTimer sincePaint;
    bool first = true;
    for (ListRow& row : rowCells) {
        if ((first || sincePaint.elapsed() >= 40) && QCoreApplication::instance()) {
            first = false;
            QCoreApplication::processEvents();
            sincePaint.restart();
        }

        const qsizetype shown = row.isEmpty() ? 0 : row.size() - 1;
        int empty = 0;
        bool locked = false;
        for (qsizetype c = 0; c < shown; ++c) {
            defaultSpans(row[c].colSpan, row[c].rowSpan);
            if (row[c].content.isEmpty())
                ++empty;
            if (row[c].lock == u"-1"_s)
                locked = true;
        }
        if (empty == shown)
            continue;

        s += QStringView(u"<tr onMouseMove=\"this.style.background='CCFFCC'\" "
                         u"onMouseOut=\"this.style.background='ffffff'\">\r\n");
        for (qsizetype c = 0; c < shown; ++c) {
            ListCell& cell = row[c];
            if (cell.content.isEmpty()) {
                cell.content = u"&nbsp;"_s;
                cell.isHtml = true;
            }
            if (cell.rowSpan == u"0"_s || cell.colSpan == u"0"_s)
                continue;
            // Most cells span one row and one column: their start is written
            // in one piece, a list's cells being most of its page.
            if (cell.rowSpan == u"1"_s && cell.colSpan == u"1"_s) {
                s += QStringView(u"<td height='100%' rowspan='1' colspan='1'>");
            } else {
                s += QStringView(u"<td height='100%' rowspan='");
                appendEscaped(s, cell.rowSpan);
                s += QStringView(u"' colspan='");
                appendEscaped(s, cell.colSpan);
                s += QStringView(u"'>");
            }
            if (cell.isHtml)
                s += cell.content;
            else
                appendEscaped(s, cell.content);
            s += QStringView(u"</td>\r\n");
        }
        // A locked record keeps its cells but gets no links and no "</tr>";
        // the next row start or the table end closes it.
        if (locked)
            continue;

        if (style.anyLink()) {
            s += QStringView(u"<td height='100%'>\r\n");
            const bool withLinks =
                style.pageCount == 0 || (style.pageCount > 0 && linked < style.pageSize);
            if (withLinks)
                appendRecordLinks(s, style, row.last().content, fixed ? fixedQueries : nullptr);
            s += QStringView(u"</td>\r\n");
        }
        s += QStringView(u"</tr>\r\n");
        ++linked;
    }
    return s;
}

// Appends the pager to s; one link per page, so a long list's pager is the
// largest part of its page.
void appendPager(QString& s, const ListStyle& style) {
    const int count = style.pageCount;
    const int now = style.nowPage;
    auto link = [&](int page, const QString& elementId, const QString& caption) {
        return u"|<a href='javascript:noAction();' value='"_s + style.pageQuery(page) +
               u"' id='"_s + elementId + u"'>"_s + caption + u"</a>|&nbsp"_s + crlf;
    };
    s += u"总共"_s + QString::number(count) + u"页，当前第"_s + QString::number(now) +
         u"页&nbsp;"_s + crlf;
    if (now > 1) {
        s += link(1, u"firstPage"_s, u"首页"_s);
        s += link(now - 1, u"page"_s + QString::number(now - 1), u"上一页"_s);
    }
    if (now < count) {
        s += link(now + 1, u"page"_s + QString::number(now + 1), u"下一页"_s);
        s += link(count, u"lastPage"_s + QString::number(count), u"末页"_s);
    }
    s += u"<br>"_s;
    // Written piece by piece into s: a pager can have thousands of links.
    for (int p = 1; p <= count; ++p) {
        const QString n = QString::number(p);
        if (p == now) {
            s += QStringView(u"&nbsp;<font color=red size=2>");
            s += n;
            s += QStringView(u"</font>");
            continue;
        }
        s += QStringView(u"&nbsp;<a href='javascript:noAction();' value='");
        s += style.pageQuery(p);
        s += QStringView(u"'  id='b_page");
        s += n;
        s += QStringView(u"X'>");
        s += n;
        s += QStringView(u"</a>");
        s += crlf;
    }
    s += u"<br>"_s;
}

// Appends the table to s, which grows once for the pager: a long list's
// pager has a link per page, and a page built by growing and copying such
// strings step by step costs more than its statements.
void appendListTable(QString& s, GroupHeaders& groupHeaders, const ColumnHeads& columnHeads,
                     ListRows& rowCells, const ListStyle& style) {
    const bool grouped = !groupHeaders.isEmpty() && !groupHeaders.first().key.isEmpty();
    const bool vision = style.dialect == PageDialect::Vision;
    s += style.tableStart + crlf;
    if (!vision) {
        s += u"<tr>"_s + crlf;
        if (grouped)
            s += groupHeadingRow(groupHeaders);
        // Without group headings the table so begins with an empty row.
        s += u"</tr>"_s + crlf;
    } else if (grouped) {
        // vistrel's row leaves out the last heading, that of the links, when
        // no link shows.
        s += u"<tr>"_s + crlf;
        if (style.anyLink()) {
            s += groupHeadingRow(groupHeaders);
        } else {
            GroupHeaders shown = groupHeaders.mid(0, groupHeaders.size() - 1);
            s += groupHeadingRow(shown);
            for (qsizetype i = 0; i < shown.size(); ++i)
                groupHeaders[i] = shown[i];
        }
        s += u"</tr>"_s + crlf;
    }
    s += u"<tr>"_s + crlf;
    for (const QString& heading : columnHeads)
        if (!vision || !heading.isEmpty())
            s += u"<td bgcolor='#F7F7F7'><b>"_s + heading + u"</B></td>"_s + crlf;
    // With group headings the caller's headings name the action column.
    if (!grouped && style.anyLink())
        s += u"<td  bgcolor='#F7F7F7'><b>操作</b></td>"_s + crlf;
    s += u"</tr>"_s + crlf;
    s += recordRows(style, rowCells);
    s += u"</table>"_s + crlf;
    if (style.pageCount != 0) {
        s.reserve(s.size() + qsizetype(std::max(0, style.pageCount)) * 128 + 1024);
        appendPager(s, style);
    }
}

QString listTable(GroupHeaders& groupHeaders, const ColumnHeads& columnHeads, ListRows& rowCells,
                  const ListStyle& style) {
    QString s;
    appendListTable(s, groupHeaders, columnHeads, rowCells, style);
    return s;
}

const QString tableRest =
    u"borderColorDark='#4694A2'  borderColorLight='#4694A2' border='1'  cellpadding='0' "
    u"style='border-collapse: collapse'>"_s;

}  // namespace

QString htmlListTableByAction(GroupHeaders& groupHeaders, const ColumnHeads& columnHeads, ListRows& rowCells,
                              const QString& actionPrefix, bool showMore, bool showEdit, bool showDelete,
                              int widthPct, int pageCount, int nowPage, int pageSize, int typeIndex,
                              const QString& extraQuery, const QString& queryName, PageDialect dialect) {
    ListStyle style;
    style.dialect = dialect;
    style.tableStart = widthPct == -1
                           ? u"<table  width='96%' "_s + tableRest
                           : u"<table  width='"_s + QString::number(widthPct) + u"%' "_s + tableRest;
    style.showMore = showMore;
    style.showEdit = showEdit;
    style.showDelete = showDelete;
    style.pageCount = pageCount;
    style.nowPage = nowPage;
    style.pageSize = pageSize;
    style.recordQuery = [&](const QString& kind) { return u"action="_s + actionPrefix + kind; };
    style.queriesFixed = true;

    // The pager's own key is "page": every "page" of the extra query becomes
    // "pageSearch", so the link's key stays the only one of that name.
    QString extra = extraQuery.isEmpty() ? QString() : u"&"_s + extraQuery;
    extra.replace(u"page"_s, u"pageSearch"_s, Qt::CaseInsensitive);
    const QString prefix = htmlEscapeQuery(u"action="_s + actionPrefix + u"TurnPage&page="_s);
    const QString rest = htmlEscapeQuery(u"&typeIndex="_s + QString::number(typeIndex) + extra +
                                         u"&queryName="_s + queryName);
    style.pageQuery = [&](int page) { return prefix + QString::number(page) + rest; };

    return listTable(groupHeaders, columnHeads, rowCells, style);
}

QString htmlListTableByAction(const GroupHeaders& groupHeaders, const ColumnHeads& columnHeads,
                              ListRows& rowCells, const QString& actionPrefix, bool showMore, bool showEdit,
                              bool showDelete, int widthPct, int pageCount, int nowPage, int pageSize,
                              int typeIndex, const QString& extraQuery, const QString& queryName,
                              PageDialect dialect) {
    GroupHeaders groups = groupHeaders;
    return htmlListTableByAction(groups, columnHeads, rowCells, actionPrefix, showMore, showEdit, showDelete,
                                 widthPct, pageCount, nowPage, pageSize, typeIndex, extraQuery, queryName,
                                 dialect);
}

void appendListTableByMethod(QString& out, GroupHeaders& groupHeaders, const ColumnHeads& columnHeads,
                             ListRows& rowCells, int widthPct, const WindowParamsSource& windowParams) {
    // The first pair of each name; an empty array of pairs fails as a
    // look-up in it does.
    auto param = [&](const QString& name) { return getParam(windowParams(), name, true); };
    ListStyle style;
    style.tableStart = widthPct == -1 ? u"<table border='1' width='96%'  "_s + tableRest
                                      : u"<table border='1' width='"_s + QString::number(widthPct) +
                                            u"' "_s + tableRest;
    style.nowPage = toInt(param(u"nowPage"_s));
    style.pageCount = toInt(param(u"allPageNum"_s));
    style.pageSize = toInt(param(u"onePageNum"_s));
    style.showMore = param(u"showMore"_s) != u"0"_s;
    style.showEdit = param(u"showEdit"_s) != u"0"_s;
    style.showDelete = param(u"showDelete"_s) != u"0"_s;
    style.recordQuery = [&](const QString& kind) {
        const QString key = kind == u"More"_s   ? u"moreMethodName"_s
                            : kind == u"Edit"_s ? u"editMethodName"_s
                                                : u"deleteMethodName"_s;
        return u"methodName="_s + param(key);
    };
    const QString prefix =
        htmlEscapeQuery(u"methodName="_s + param(u"listMethodName"_s) + u"&nowPage="_s);
    style.pageQuery = [&](int page) { return prefix + QString::number(page); };

    appendListTable(out, groupHeaders, columnHeads, rowCells, style);
}

void appendListTableByMethod(QString& out, const GroupHeaders& groupHeaders, const ColumnHeads& columnHeads,
                             ListRows& rowCells, int widthPct, const WindowParamsSource& windowParams) {
    GroupHeaders groups = groupHeaders;
    appendListTableByMethod(out, groups, columnHeads, rowCells, widthPct, windowParams);
}

QString htmlListTableByMethod(GroupHeaders& groupHeaders, const ColumnHeads& columnHeads, ListRows& rowCells,
                              int widthPct, const WindowParamsSource& windowParams) {
    QString s;
    appendListTableByMethod(s, groupHeaders, columnHeads, rowCells, widthPct, windowParams);
    return s;
}

QString htmlListTableByMethod(const GroupHeaders& groupHeaders, const ColumnHeads& columnHeads,
                              ListRows& rowCells, int widthPct, const WindowParamsSource& windowParams) {
    GroupHeaders groups = groupHeaders;
    return htmlListTableByMethod(groups, columnHeads, rowCells, widthPct, windowParams);
}

QString htmlListTableByMethod(const GroupHeaders& groupHeaders, const ColumnHeads& columnHeads,
                              ListRows& rowCells, int widthPct, const ParamPairs& windowParams) {
    // Copied: the yield for every record may change or move the array.
    const ParamPairs pairs = windowParams;
    return htmlListTableByMethod(groupHeaders, columnHeads, rowCells, widthPct,
                                 [&pairs]() -> const ParamPairs& { return pairs; });
}

}  // namespace common
