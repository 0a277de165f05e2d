#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/textkey.h"
#include "testsupport/testdatabase.h"

#include <QStringList>

using platform::TextKey;
using Kind = platform::TextKey::Kind;

namespace {

TEST(TextKeyKind, OnlyCollationsOfOneLevelHaveAKey) {
    const struct {
        const char* collation;
        Kind kind;
    } cases[] = {
        {"utf8mb4_general_ci", Kind::PadSpace},
        {"utf8mb4_unicode_ci", Kind::PadSpace},
        {"utf8mb4_uca1400_ai_ci", Kind::PadSpace},
        {"utf8mb4_uca1400_swedish_ai_ci", Kind::PadSpace},
        {"utf8mb4_bin", Kind::PadSpace},
        {"latin1_swedish_ci", Kind::PadSpace},
        {"utf8mb4_nopad_bin", Kind::NoPad},
        {"utf8mb4_general_nopad_ci", Kind::NoPad},
        {"utf8mb4_uca1400_nopad_ai_ci", Kind::NoPad},
        {"UTF8MB4_UNICODE_NOPAD_CI", Kind::NoPad},
        // accents or case at further levels
        {"utf8mb4_uca1400_as_ci", Kind::None},
        {"utf8mb4_uca1400_nopad_as_ci", Kind::None},
        {"utf8mb4_uca1400_ai_cs", Kind::None},
        {"utf8mb4_uca1400_as_cs", Kind::None},
        {"utf8mb4_thai_520_w2", Kind::None},
        {"latin1_general_cs", Kind::None},
        {"", Kind::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextKey::kindOf(QString::fromUtf8(c.collation)), c.kind) << c.collation;
}

TEST(TextKeyValues, NullMatchesNothingAndGroupsApartFromTheEmptyText) {
    EXPECT_EQ(TextKey::match(platform::Value()), std::nullopt);
    EXPECT_EQ(TextKey::match(platform::Value(QString())), std::optional<QString>(QString()));
    EXPECT_NE(TextKey::group(platform::Value()), TextKey::group(platform::Value(QString())));
    EXPECT_EQ(TextKey::group(platform::Value(QStringLiteral("00410042"))), QStringLiteral("00410042"));
}

class TextKeyOnServer : public testsupport::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The texts, kept as they are (a binary collation of no padding).
        exec("CREATE TABLE texts (id INT AUTO_INCREMENT PRIMARY KEY, s VARCHAR(30) CHARACTER SET utf8mb4 "
             "COLLATE utf8mb4_nopad_bin NULL)");
        const QString stem = QStringLiteral("阳光幼儿园大班二组张小明同学");
        const QChar nul(0);
        const QStringList texts = {
            // as long as the column, told apart by the last character only
            stem + stem + QStringLiteral("甲乙"), stem + stem + QStringLiteral("甲丙"),
            stem + QStringLiteral("甲乙"), stem + QStringLiteral("甲丙"), stem + QStringLiteral("甲乙 "),
            QStringLiteral("吴九"), QStringLiteral("吴九 "), QStringLiteral("吴九  "), QStringLiteral("吴九") + nul,
            QStringLiteral("a"), QStringLiteral("a "), QStringLiteral("A"), QStringLiteral("á"), QStringLiteral("Á"),
            QStringLiteral("a") + nul, QStringLiteral("a") + nul + QStringLiteral(" "), QStringLiteral("a\t"),
            QStringLiteral("a\n"), QStringLiteral("a\u00a0"), QStringLiteral("a\u3000"), QStringLiteral("a\u2000"),
            QStringLiteral("a\u200b"), QStringLiteral("\u200ba"), QStringLiteral("a\ufeff"), QStringLiteral("a\u0301"),
            QStringLiteral("a\u0301 "), QStringLiteral(""), QStringLiteral(" "), QStringLiteral("\u00a0"), QString(nul),
            QStringLiteral("ss"), QStringLiteral("ß"), QStringLiteral("ae"), QStringLiteral("æ"),
            QStringLiteral("aa"), QStringLiteral("å"), QStringLiteral("a a"), QStringLiteral("ch"),
            QStringLiteral("c h"), QStringLiteral("ch "), QStringLiteral("Ch"), QStringLiteral("c"),
            QStringLiteral("ll"), QStringLiteral("l"), QStringLiteral("dzs"), QStringLiteral("ﬁ"),
            QStringLiteral("fi"), QStringLiteral("ǆ"), QStringLiteral("dž"), QStringLiteral("ı"), QStringLiteral("i"),
            QStringLiteral("İ"), QStringLiteral("ｃ"), QStringLiteral("カ"), QStringLiteral("ｶ"),
            QStringLiteral("か"), QStringLiteral("\U0001F600"), QStringLiteral("\U0001F601"), QStringLiteral("\ufffd"),
            QStringLiteral("\ufdfa"), QStringLiteral("C200X"), QStringLiteral("c200x"), QStringLiteral("c200x "),
        };
        for (const QString& t : texts)
            exec("INSERT INTO texts (s) VALUES (?)", {t});
        exec("INSERT INTO texts (s) VALUES (NULL)");
        // Every text arrived whole, the NULs and the blanks at the end too.
        ASSERT_EQ(scalar("SELECT COUNT(DISTINCT s) FROM texts"), QString::number(texts.size()));
    }
    // The pairs of texts of a column of the collation whose keys are equal
    // where the server takes the texts for different, or the other way round.
    int wrongPairs(const QString& collation) {
        exec("DROP TABLE IF EXISTS keyed");
        exec(QStringLiteral("CREATE TABLE keyed (id INT, s VARCHAR(30) CHARACTER SET utf8mb4 COLLATE %1 NULL)")
                 .arg(collation));
        exec("INSERT INTO keyed SELECT id, s FROM texts");
        const TextKey key = TextKey::forColumns(admin(), {{QStringLiteral("keyed"), QStringLiteral("s")}});
        EXPECT_EQ(key.kind(), TextKey::kindOf(collation)) << collation.toStdString();
        // NULL: a key of NULL, equal to no key (<=> would take two NULLs for
        // one text, which the server's = never does).
        return scalar(QStringLiteral("SELECT COUNT(*) FROM keyed a JOIN keyed b WHERE "
                                     "NOT ((a.s = b.s) <=> (%1 = %2)) OR (a.s IS NULL) <> (%1 IS NULL)")
                          .arg(key.sql(QStringLiteral("a.s")), key.sql(QStringLiteral("b.s"))))
            .toInt();
    }
};

// The collations of the lists' tests, and then every collation of utf8mb4
// that the server has and that has a key.
TEST_F(TextKeyOnServer, KeysAreEqualExactlyWhenTheServerTakesTheTextsForEqual) {
    const struct {
        const char* collation;
        Kind kind;
    } named[] = {
        {"utf8mb4_general_ci", Kind::PadSpace},  // the schema's own
        {"utf8mb4_unicode_ci", Kind::PadSpace},
        {"utf8mb4_uca1400_ai_ci", Kind::PadSpace},
        {"utf8mb4_bin", Kind::PadSpace},
        {"utf8mb4_nopad_bin", Kind::NoPad},
    };
    for (const auto& n : named) {
        EXPECT_EQ(TextKey::kindOf(QString::fromUtf8(n.collation)), n.kind) << n.collation;
        EXPECT_EQ(wrongPairs(QString::fromUtf8(n.collation)), 0) << n.collation;
    }

    platform::Recordset rs;
    rs.open("SELECT FULL_COLLATION_NAME FROM information_schema.COLLATION_CHARACTER_SET_APPLICABILITY "
            "WHERE CHARACTER_SET_NAME = 'utf8mb4'",
            admin());
    QStringList keyed;
    for (; !rs.eof(); rs.moveNext())
        if (TextKey::kindOf(rs.field(0).toString()) != Kind::None)
            keyed << rs.field(0).toString();
    rs.close();
    EXPECT_GE(keyed.size(), 5);
    for (const QString& collation : keyed)
        EXPECT_EQ(wrongPairs(collation), 0) << collation.toStdString();
}

TEST_F(TextKeyOnServer, ColumnsOfTwoCollationsOrOfLongTextsHaveNoKey) {
    exec("CREATE TABLE two (a VARCHAR(30) COLLATE utf8mb4_unicode_ci, b VARCHAR(30) COLLATE utf8mb4_unicode_ci, "
         "c VARCHAR(30) COLLATE utf8mb4_bin, d TEXT, e VARCHAR(30) COLLATE utf8mb4_uca1400_as_cs, f INT)");
    const auto kindOf = [&](QList<std::pair<QString, QString>> columns) {
        return TextKey::forColumns(admin(), columns).kind();
    };
    const QString two = QStringLiteral("TWO");  // table names in any case
    EXPECT_EQ(kindOf({{two, "a"}, {two, "b"}}), Kind::PadSpace);
    EXPECT_EQ(kindOf({{two, "a"}, {two, "c"}}), Kind::None);
    EXPECT_EQ(kindOf({{two, "d"}}), Kind::None);
    EXPECT_EQ(kindOf({{two, "e"}}), Kind::None);
    EXPECT_EQ(kindOf({{two, "f"}}), Kind::None);
    EXPECT_EQ(kindOf({{two, "nothere"}}), Kind::None);
}

}  // namespace
