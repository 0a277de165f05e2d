// The reading of a statement's text: the words the server runs, and which
// statements write the tables of a child's records.
#include "common/childrecords/statementreader.h"

#include <gtest/gtest.h>

namespace {

// The expected answer is true when a writing statement names one of the guarded tables anywhere,
// not just as its target: the insert into checkbodysmalliteminfotab counts because it selects from
// childsjtab. Names are compared whole and without regard to case, so childsjtabcopy is another
// table, and a database prefix or quotes around the name change nothing.
TEST(ChildRecordsWriters, AreTheStatementsThatWriteTheTablesOfAChildsRecords) {
    // A table name inside a literal or a comment does not count. The last two cases differ by one
    // blank: "-- childsjtab" is a comment, but "--childsjtab" is not, since the server wants a
    // blank after the dashes, so there the name is part of the statement and the answer turns
    // true.
    const struct {
        const char* sql;
        bool writes;
    } cases[] = {
        {"insert into checkbodysjtab (dCheckTime,sNo) values (?,?)", true},
        {"INSERT  INTO `childsjtab`(sNo) VALUES (?)", true},
        {"insert ignore into jk_yfjz_tab (sNo,sValue) values (?,?)", true},
        {"replace into childsjtab (sNo) values (?)", true},
        {" UPDATE jk_yfjz_tab SET sValue = ? WHERE sNo = ?", true},
        {"update childsjtab c join checkbodysjtab k on k.sNo = c.sNo set c.sName = ?", true},
        {"delete from checkbodysjtab where iSmallItemID = ?", true},
        {"DELETE c FROM checkbodysjtab c JOIN childsjtab s ON s.sNo = c.sNo WHERE c.sNo = ?", true},
        {"truncate table childsjtab", true},
        // Every other spelling the server takes for a write.
        {"INSERT childsjtab (sNo) VALUES (?)", true},
        {"INSERT LOW_PRIORITY checkbodysjtab SET sNo = ?", true},
        {"REPLACE childsjtab SET sNo = ?", true},
        {"/* a note */ UPDATE jk_yfjz_tab SET sValue = ?", true},
        {"-- a note\nDELETE FROM checkbodysjtab WHERE sNo = ?", true},
        {"# a note\nDELETE FROM checkbodysjtab", true},
        {"insert into/**/checkbodysjtab (sNo) values (?)", true},
        {"insert into`childsjtab`(sNo) values (?)", true},
        {"set statement max_statement_time=10 for delete from childsjtab where sNo = ?", true},
        {"delete from vanto.childsjtab", true},
        {"DELETE FROM `vanto`.`CHILDSJTAB`", true},
        {"delete from \"childsjtab\"", true},
        {"/*!40101 DELETE FROM childsjtab */", true},
        {"/*M!100100 UPDATE jk_yfjz_tab SET sValue = '' */", true},
        {"/*!99999 select */ delete from childsjtab", true},
        {"select 1; delete from childsjtab", true},
        // A quote that ends otherwise with NO_BACKSLASH_ESCAPES hides nothing.
        {"select 'a\\'; delete from childsjtab; -- '", true},
        {"insert into checkbodysmalliteminfotab (sInfo) select sName from childsjtab", true},
        {"insert into checkbodysjundotab (sSaveId,id) select ?,id from checkbodysjtab where sNo=?", true},
        {"insert into childsjundotab (sSaveId,id,sNo) select ?,id,sNo from childsjtab where sNo=?", true},
        {"load data infile 'x' into table childsjtab", true},
        {"alter table childsjtab add column x int", true},
        // The journal and its copies, which only the guard writes.
        {"INSERT INTO checkbodysjsavetab (sSaveId, sNo, iWhole) VALUES ('x', 'C2001', 1)", true},
        {"delete from jk_yfjz_undotab where sSaveId=?", true},
        {"TRUNCATE jk_yfjz_undotab", true},
        {"truncate table `CHILDSJUNDOTAB`", true},
        {"update checkbodysjundotab set sValue = '' where sSaveId = ?", true},
        {"REPLACE INTO vanto.checkbodysjsavetab SET sSaveId = 'x'", true},
        {"/*!40101 delete from checkbodysjsavetab */", true},
        {"drop table checkbodysjundotab", true},
        {"select sSaveId from checkbodysjsavetab", false},
        // The error window's repair writes no row.
        {"repair table `checkbodysjsavetab`", false},
        {"check table childsjtab", false},
        {"repair table childsjtab; delete from childsjtab", true},
        // What only reads those tables, and writers of other tables.
        {"update checkBodySmallItemTab set sName=? where id=?", false},
        {"select sNo from childsjtab where sNo=?", false},
        {" (SELECT sNo FROM vanto.childsjtab) UNION (SELECT sNo FROM `checkbodysjtab`)", false},
        {"/* a note */ select sNo from childsjtab", false},
        {"show columns from checkbodysjtab", false},
        {"select sNo from childsjtab where sName = 'delete from childsjtab';", false},
        {"delete from sj where id=?", false},
        {"insert into childsjtabcopy (sNo) values (?)", false},
        {"update appParamTab set sParamValue='childsjtab' where sParamName=?", false},
        {"-- childsjtab\nupdate appParamTab set sParamValue=?", false},
        {"--childsjtab\nupdate appParamTab set sParamValue=?", true},
    };
    // No escape mode is passed, so the answer has to hold for both. In select 'a\'; delete from
    // childsjtab; -- ' the delete is literal text if the backslash escapes the quote and a
    // statement of its own if it does not; true is expected.
    for (const auto& c : cases)
        EXPECT_EQ(common::writesChildRecords(QString::fromUtf8(c.sql)), c.writes) << c.sql;
}

// The words as the server takes them: comments left out but for the
// executable ones, literals one mark each, quoted names their text.
TEST(StatementReader, ReadsTheWordsTheServerRuns) {
    const struct {
        const char* sql;
        // Says whether a backslash escapes the next character in a literal. With true, 'a\';
        // delete t; -- ' is a single literal and the words are select and the mark; with false,
        // the literal closes right after the backslash, delete and t become words, and a second
        // statement is seen.
        bool backslashEscapes;
        // Operators and punctuation leave no word: "select 1--2" gives select, 1, 2. A doubled
        // quote stays inside its text, so 'it''s' is one mark and `a``b` is the name a`b. Double
        // quotes are read as a name, not a literal.
        QStringList words;
        bool firstInExecutable;
        // A semicolon alone is not enough: "select 1;" and one followed only by a comment stay a
        // single statement, and "select 1; delete" is several.
        bool several;
    } cases[] = {
        {"select a from t", true, {"select", "a", "from", "t"}, false, false},
        {"select 'x y' , `a b` from \"t\"", true, {"select", "'", "a b", "from", "t"}, false, false},
        {"select `a``b`", true, {"select", "a`b"}, false, false},
        {"select 'it''s' x", true, {"select", "'", "x"}, false, false},
        {"/* skipped */ select -- skipped\n x # skipped\n y", true, {"select", "x", "y"}, false, false},
        {"select 1--2", true, {"select", "1", "2"}, false, false},
        {"/*!40101 delete */ x", true, {"delete", "x"}, true, false},
        {"/*M!100100 update t */", true, {"update", "t"}, true, false},
        {"/*m!1 update t */", true, {"update", "t"}, true, false},
        {"select 1;", true, {"select", "1"}, false, false},
        {"select 1; -- only a note\n", true, {"select", "1"}, false, false},
        {"select 1; delete", true, {"select", "1", "delete"}, false, true},
        // Where the literal ends depends on the backslash.
        {"select 'a\\'; delete t; -- '", true, {"select", "'"}, false, false},
        {"select 'a\\'; delete t; -- '", false, {"select", "'", "delete", "t"}, false, true},
        {"select 表名, $x_1", true, {"select", "表名", "$x_1"}, false, false},
        // An unended comment or literal takes the rest of the text.
        {"select /* never ended", true, {"select"}, false, false},
        {"select `never ended", true, {"select", "never ended"}, false, false},
        {"", true, {}, false, false},
    };
    for (const auto& c : cases) {
        // Two cases share the same text and differ only in the escape flag, so this trace does not
        // tell them apart; the expected words do.
        SCOPED_TRACE(c.sql);
        const common::StatementWords s = common::readStatement(QString::fromUtf8(c.sql), c.backslashEscapes);
        // Compares order and number as well as text, so a comment that leaked a word or a name
        // split at a blank would show. Names such as 表名 and $x_1 must stay whole.
        EXPECT_EQ(s.words, c.words);
        EXPECT_EQ(s.firstInExecutableComment, c.firstInExecutable);
        EXPECT_EQ(s.severalStatements, c.several);
    }
}

}  // namespace
