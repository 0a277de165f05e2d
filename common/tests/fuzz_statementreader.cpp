// Fuzz target of the reading of a statement's text, which decides whether
// the program's connections run a statement on the tables of a child's
// records.
#include "common/childrecords/statementreader.h"
#include "testsupport/fuzzing.h"

namespace {

bool sameReading(const common::StatementWords& a, const common::StatementWords& b) {
    return a.words == b.words && a.firstInExecutableComment == b.firstInExecutableComment &&
           a.severalStatements == b.severalStatements;
}

void statement(const QByteArray& input) {
    const QString sql = QString::fromUtf8(input);
    for (const bool escapes : {true, false}) {
        const common::StatementWords s = common::readStatement(sql, escapes);
        // Without escapes, a word or quoted name is a piece of the text as
        // written (but where a doubled quote stands for one).
        if (!escapes)
            for (const QString& w : s.words)
                if (w != QLatin1String("'") && !w.contains(u'`') && !w.contains(u'"'))
                    FUZZ_REQUIRE(sql.contains(w));
        FUZZ_REQUIRE(!s.severalStatements || sql.contains(u';'));
        // A closed comment before the text changes nothing of its reading.
        FUZZ_REQUIRE(sameReading(common::readStatement(QStringLiteral("/* a note */ ") + sql, escapes), s));
        FUZZ_REQUIRE(sameReading(common::readStatement(QStringLiteral("-- a note\n") + sql, escapes), s));
    }
    // The server reads names and keywords in any case.
    const bool writes = common::writesChildRecords(sql);
    FUZZ_REQUIRE(common::writesChildRecords(fuzz::flipAsciiCase(sql)) == writes);
    // Whatever follows, a statement that starts by writing a child's table
    // is refused: no tail makes it a read.
    for (const char* head : {"delete from childsjtab where sNo=", "update jk_yfjz_tab set sValue=",
                             "insert into checkbodysjtab values ("})
        FUZZ_REQUIRE(common::writesChildRecords(QString::fromLatin1(head) + sql));
    // Nor does one that writes after a read.
    FUZZ_REQUIRE(common::writesChildRecords(QStringLiteral("select 1; delete from childsjtab ") + sql));
}

VANTO_FUZZ_TARGET(statement, {.name = "statement",
                              .run = statement,
                              .dictionary = {"select", "delete", "childsjtab", "checkbodysjtab", "jk_yfjz_tab", "'",
                                             "\"", "`", "\\", ";", "/*", "*/", "/*!", "/*M!", "--", "-- ", "#", "\n"},
                              .maxSize = 4096});

}  // namespace

#ifndef VANTO_LIBFUZZER
#include "testsupport/testdatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(Fuzz, StatementReader) {
    EXPECT_GE(fuzz::runLoop(*fuzz::findTarget("statement"),
                            testsupport::sourceRoot() + "/common/tests/corpus/statement",
                            {.seed = 26, .iterations = 20000}),
              20000);
}

}  // namespace
#endif
