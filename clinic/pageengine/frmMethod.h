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
// The list as one plain table for reading and printing: the first page of
// rows, files as pictures or links, no pager and no row links.
QString listQueryHTML_report();
// One record on a page of its own, with a back link to the list.
QString moreQueryHTML();
// The forms of a new and of a stored record, and their saves.
QString addQueryHTML();
QString editQueryHTML();
QString saveAddQueryHTML();
QString saveUpdateQueryHTML();
// Asks, then deletes the record and what depends on it along delete.xml.
QString deleteQueryHTML();

// Deletes the rows of table whose column field holds one of the
// comma-separated values, after the rows that depend on them. Every level's
// keys are collected before anything is deleted; a failure is reported and
// gives false (nothing deleted when a select failed; a failing delete stops
// the rest).
bool deleteRelationReocrd(const QString& table, const QString& field, const QString& values);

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
