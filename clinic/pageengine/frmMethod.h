#pragma once
#include "clinic/pageengine/definitions.h"
#include "common/html.h"

#include <QString>

// The page methods of the definition-driven pages. Each takes no argument,
// reads what it needs from the pairs of the page window in use and the loaded
// definitions, and returns the next page, or an empty text to keep the shown
// one (after a message, a hook's "END" or a reported error).
namespace clinic::frmMethod {

QString listQueryHTML();
QString q_listQueryHTML();

// Rebuilds the tree of the page window in use and returns its welcome page;
// "" on any failure, without a message.
QString auto_init_tree();
// Rebuilds the kindergarten tree; always "".
QString initSchool();

// The options of a relation table as (value, label), with a first "全部"
// option (empty value) when showAll is set. Reports its own errors and then
// gives no options.
common::HtmlOptions getSelect(const QString& showRelationTable, const QString& showRelationField,
                              const QString& showRelationShowField, const QString& showRelationTypeField,
                              const QString& showRelationTypeValue, bool showAll);

}  // namespace clinic::frmMethod
