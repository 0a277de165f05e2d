// The loaders (definitions and delete rules) on broken and hostile files: every prefix of a valid file,
// random bytes, a very large file and very deep nesting end in a load or in
// the message of a file that does not parse, never in a crash or a hang.
#include "clinic/pageengine/tests/enginetest.h"
#include "testsupport/testdatabase.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace clinic::pageengine;
using testsupport::ScriptedResponder;

namespace {

// Writes damaged, huge or deeply nested files into the data folder of a temporary environment and
// runs the definition loader and the rules loader over them. A load counts as good when it raises
// no message or exactly one of the known messages. Where the outcome is certain, the tests also
// check what was loaded, so that a loader which rejects or accepts everything would fail. State is
// reset around each test, since loaded definitions and rules are global.
class LoaderRobustness : public ::testing::Test {
protected:
    void SetUp() override {
        clinic::resetState();
        clinic::registerPageEngine();
    }
    void TearDown() override { clinic::resetState(); }
    QString file(const QString& name) const { return env.appFolder() + QStringLiteral("/data/") + name; }
    void writeBytes(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(env.appFolder() + QStringLiteral("/data"));
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Loads and checks the outcome: a load, or the one parse message.
    void loadExpectingLoadOrMessage(const char* what) {
        // The responder is local to one load, so its messages are those of this load alone.
        ScriptedResponder r;
        loadQueryConfig();
        if (!r.messages.isEmpty()) {
            EXPECT_EQ(r.texts(), QStringList{"加载数据库检索配置文件错误！"}) << what;
        }
    }
    testsupport::TempEnvironment env;
    ScriptedResponder unexpected;
};

// The rules file declares gb2312, and GB18030 encodes those characters with the same bytes.
QByteArray gb(const QString& s) {
    QStringEncoder e("GB18030");
    return e.encode(s);
}

TEST_F(LoaderRobustness, EveryPrefixOfAValidFileLoadsOrIsReported) {
    const QByteArray whole = gb(enginetest::readFixture("children.xml"));
    // A missing or nearly empty fixture would make the loop below pass without testing much.
    ASSERT_GT(whole.size(), 500);
    int reported = 0;
    // The loop runs from the empty file up to and including the full length, so the definitions
    // left afterwards are those of the whole file.
    for (qsizetype n = 0; n <= whole.size(); ++n) {
        writeBytes("kids.xml", whole.left(n));
        ScriptedResponder r;
        loadQueryConfig();
        ASSERT_TRUE(r.messages.isEmpty() || r.texts() == QStringList{"加载数据库检索配置文件错误！"}) << n;
        reported += int(r.messages.size());
    }
    // the whole file loads; nearly every prefix does not parse
    ASSERT_EQ(queryDefs().size(), 1);
    EXPECT_FALSE(queryDefs()[0].name.isEmpty());
    // More than half the prefixes must be reported, which catches a loader that swallows parse
    // errors silently.
    EXPECT_GT(reported, whole.size() / 2);
}

TEST_F(LoaderRobustness, RandomAndInvalidBytesLoadOrAreReported) {
    // The fixed seed repeats the same bytes in every run, so a failure can be reproduced.
    QRandomGenerator rng(7);
    const QByteArray valid = gb(enginetest::readFixture("children.xml"));
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes;
        if (round % 3 == 0) {
            bytes.resize(rng.bounded(1, 2000));
            for (char& c : bytes)
                c = char(rng.bounded(256));
        } else {
            // a valid file with bytes replaced by lead bytes without their
            // trail bytes, or by ones no GB18030 sequence starts with
            bytes = valid;
            // Rounds damage 1 to 7 positions, for example 3 in round 2; odd rounds write 0x81 and
            // even ones 0xFF.
            for (int k = 0; k < 1 + round % 7; ++k)
                bytes[rng.bounded(bytes.size())] = char(round % 2 ? 0x81 : 0xFF);
        }
        writeBytes("r.xml", bytes);
        loadExpectingLoadOrMessage("random bytes");
    }
}

TEST_F(LoaderRobustness, AFiftyMegabyteFileLoadsOrIsReported) {
    const QByteArray head = gb("<allquerys><query name='big'><info>");
    const QByteArray tail = gb("</info><action do='list'/></query></allquerys>");
    QByteArray body(50 * 1024 * 1024, 'x');
    for (qsizetype i = 0; i < body.size(); i += 997)
        body[i] = '\n';
    writeBytes("big.xml", head + body + tail);
    loadExpectingLoadOrMessage("50 MB of text");
    ASSERT_EQ(queryDefs().size(), 1);
    EXPECT_EQ(queryDefs()[0].name, QString("big"));
    // The body has 52,428,800 characters, so a text cut off well short of that would fail.
    EXPECT_GT(queryDefs()[0].info.size(), 50 * 1000 * 1000);

    QByteArray junk(1024 * 1024, '<');
    // The same file name is used again, so the large definition is gone before the junk is loaded.
    writeBytes("big.xml", junk);
    ScriptedResponder r;
    loadQueryConfig();
    EXPECT_EQ(r.texts(), QStringList{"加载数据库检索配置文件错误！"});
}

TEST_F(LoaderRobustness, AHundredThousandNestedElementsLoadOrAreReported) {
    // A loader that recursed once per element would need 100,000 stack frames here.
    const int depth = 100000;
    QByteArray open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<x>";
        close += "</x>";
    }
    // deep inside a field's member, inside the root, and never closed
    writeBytes("deep.xml", "<allquerys><query name='deep'><action do='list'><field name='f'><info>" + open + "t" +
                               close + "</info></field></action></query></allquerys>");
    loadExpectingLoadOrMessage("nested in a member");
    ASSERT_EQ(queryDefs().size(), 1);
    // The nested tags vanish and their text is kept, so the member reads t.
    EXPECT_EQ(queryDefs()[0].actions[0].fields[0].info, QString("t"));

    writeBytes("deep.xml", "<allquerys>" + open + close + "</allquerys>");
    loadExpectingLoadOrMessage("nested queries");

    writeBytes("deep.xml", "<allquerys>" + open);
    ScriptedResponder r;
    loadQueryConfig();
    EXPECT_EQ(r.texts(), QStringList{"加载数据库检索配置文件错误！"});
}

TEST_F(LoaderRobustness, TheRulesLoaderSurvivesTheSameFiles) {
    const QStringList messages = {"分析数据库删除关联配置文件错误！", "加载数据库删除关联配置文件错误！"};
    // A fatal failure inside the lambda leaves just the lambda; the loops wrap the call in
    // ASSERT_NO_FATAL_FAILURE so that the test stops too.
    auto loadRules = [&](const QByteArray& bytes, const char* what) {
        writeBytes("delete.xml", bytes);
        ScriptedResponder r;
        loadDeleteConfig();
        ASSERT_LE(r.messages.size(), 1) << what;
        if (!r.messages.isEmpty())
            EXPECT_TRUE(messages.contains(r.texts()[0])) << what;
    };
    QByteArray whole = gb("<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<alldelete>\r\n");
    // Rule i points to table t(i + 1), so the last one, index 19, must name t20.
    for (int i = 0; i < 20; ++i)
        whole += gb(QString("<rule table='表%1' field='id' relation_table='t%2' relation_field='fid'/>\r\n").arg(i).arg(i + 1));
    whole += "</alldelete>\r\n";
    for (qsizetype n = 0; n <= whole.size(); ++n)
        ASSERT_NO_FATAL_FAILURE(loadRules(whole.left(n), "prefix"));
    loadRules(whole, "whole");
    ASSERT_EQ(deleteRules().size(), 20);
    EXPECT_EQ(deleteRules()[19].relation_table, "t20");

    QRandomGenerator rng(11);
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes = whole;
        if (round % 2 == 0) {
            bytes.resize(rng.bounded(1, 2000));
            for (char& c : bytes)
                c = char(rng.bounded(256));
        } else {
            // Odd rounds alternate between the bytes: rounds 1, 5, 9 write 0x81 and rounds 3, 7,
            // 11 write 0xFF.
            for (int k = 0; k < 1 + round % 5; ++k)
                bytes[rng.bounded(bytes.size())] = char(round % 4 == 1 ? 0x81 : 0xFF);
        }
        ASSERT_NO_FATAL_FAILURE(loadRules(bytes, "random bytes"));
    }

    QByteArray open, close;
    for (int i = 0; i < 100000; ++i) {
        open += "<x>";
        close += "</x>";
    }
    loadRules("<alldelete><r table='a'>" + open + close + "</r></alldelete>", "nested in a rule");
    EXPECT_EQ(deleteRules().size(), 1);
    // Either outcome is accepted here; the next load replaces whatever it leaves.
    loadRules("<alldelete>" + open, "never closed");
    QByteArray big = "<alldelete><r table='" + QByteArray(50 * 1024 * 1024, 'x') + "'/></alldelete>";
    loadRules(big, "50 MB");
    EXPECT_EQ(deleteRules().size(), 1);
    // The attribute has to arrive at full length, not shortened.
    EXPECT_EQ(deleteRules()[0].table.size(), 50 * 1024 * 1024);
}

}  // namespace
