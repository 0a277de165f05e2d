#pragma once
#include "clinic/core/state.h"
#include "clinic/pageengine/binder.h"
#include "clinic/pageengine/definitions.h"
#include "common/html.h"
#include "common/querystring.h"

#include <QString>
#include <functional>
#include <optional>

namespace platform {
class Recordset;
}

// What the list page and the report list share: where the rows come from,
// the page size, the columns and the cells.
namespace clinic::pageengine {

// The count and the row statement of a list: the window's search when it
// was made for this query, else the whole table (type 0) or the
// definition's statements, their placeholders bound.
struct ListSource {
    BoundSql count;
    BoundSql rows;
};
ListSource listSource(const queryDef& query, const actionDef& list, const pageSearch& search,
                      const common::ParamPairs& pairs);
int countRows(const BoundSql& count);

// The rows per page; a pageCount below 1 becomes "10" in the loaded query.
int pageSizeOf(int queryIndex);

// The fields of the list action that are columns.
int columnCount(const actionDef& list);

// The headers: each column's label, then the child query's name for its add
// and list links.
common::ColumnHeads listHeaders(const actionDef& list, const std::optional<queryDef>& child, bool childHasAdd);

// One column's cell of the current row, by the field's type, with the label
// of its relation table when it names one (not the reply count).
common::ListCell columnCell(const queryDef& query, const fieldDef& field, const platform::Recordset& rs,
                            const QString& key, const Placeholders& placeholders);
// The reply count of a bg_ynjl row's iHuiTieNum column.
bool isReplyCount(const queryDef& query, const fieldDef& field);
QString replyCount(const QString& key);

// The child query's add link (when it has an add action) and list link.
common::ListRow childCells(const queryDef& query, const platform::Recordset& rs, const QString& key,
                           bool childHasAdd);

// The rows of the records open on dbRecordset, at most limit of them: a
// cell per column (the reply count of bg_ynjl in its column), then the
// child links and the key cell. adjust, when given, may change a column's
// cell before the reply count (field index in the action, row, column).
using CellAdjust = std::function<void(common::ListCell& cell, const fieldDef& field, int fieldIndex, int row,
                                      int column)>;
common::ListRows listRows(const queryDef& query, const actionDef& list, int limit,
                          const std::optional<queryDef>& child, bool childHasAdd, const CellAdjust& adjust = {});

// The child query named by queryname_c; an undefined one is an error.
std::optional<queryDef> childQuery(const queryDef& query, bool* hasAdd);

}  // namespace clinic::pageengine
