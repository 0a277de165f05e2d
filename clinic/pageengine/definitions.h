#pragma once
#include <QList>
#include <QString>

namespace clinic::pageengine {

// One column of a page: its input, label, checks and option list.
struct fieldDef {
    QString name;
    QString nameHZ;
    QString info;
    int type = 0;
    int showtype = 0;
    QString default_;  // "default" in the definition files
    int null = 0;
    int maxlength = 0;
    int size = 0;
    int height = 0;
    int width = 0;
    int unique = 0;
    int search = 0;
    int order = 0;
    QString showRelationTable;
    QString showRelationField;
    QString showRelationShowField;
    QString showRelationTypeField;
    QString showRelationTypeValue;
    QString onChange;
    QString onClick;
    QString compare;
};

// One kind of page of a query ("list", "search", "add", "update", "more",
// "delete").
struct actionDef {
    QString do_;  // "do" in the definition files
    int type = 0;
    QString query;
    QString querycount;
    QString table;
    QString primarykey;
    QString info;
    QString before;
    QString after;
    QString update_before;
    QString update_after;
    QList<fieldDef> fields;
};

// One query: one definition file of the data folder.
struct queryDef {
    QString name;
    QString queryname_c;
    QString fatherfield;
    QString childField;
    QString nameHZ;
    QString pageCount;  // kept as written; the list pages read it with toInt
    QString info;
    QList<actionDef> actions;
};

// One dependency of delete.xml: rows of relation_table whose relation_field
// holds a value of table.field go with the row of table. The file fields
// are kept as read; the cascade removes no file.
struct deleteRule {
    QString table;
    QString field;
    QString relation_table;
    QString relation_field;
    QString fileField1;
    QString fileField2;
    QString fileField3;
};

// The rules of delete.xml in file order; empty before the first load.
QList<deleteRule>& deleteRules();

// Reads data/delete.xml of the install folder into deleteRules; a file that
// is missing, has another root or holds anything but rule elements, and a
// file that does not parse, are reported in a message box.
void loadDeleteConfig();

// The loaded definitions. Replaced as a whole by each load.
QList<queryDef>& queryDefs();

// Reads every definition file of the install folder's data/ (names sorted),
// replacing queryDefs. A file that does not parse is reported and ends the
// load; any other fault ends it silently. Entries of files not read keep an
// empty name.
void loadQueryConfig();

// Lookups by name, ignoring case; they never fail.
int findQuery(const QString& name);
int findAction(int queryIndex, const QString& doName);
queryDef getQueryByName(const QString& name);
// "query.do" and "query.do.field"; a path that names nothing gives an empty
// record.
actionDef getActionByPath(const QString& path);
fieldDef getFieldByPath(const QString& path);

}  // namespace clinic::pageengine
