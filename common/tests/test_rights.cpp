/*
 * Checks how a module's right is read from a text of digits. The module code selects a position,
 * the digit there says which of the kinds 0, 1 and 2 are granted, and the answer is 1 or 0.
 * Unknown modules, other kinds, short texts and characters that are no digit all give 0. The
 * user's own rights are used only when the given text is empty.
 */
#include "common/rights.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

// The order matters: the code at index m reads position m + 1, so sj_tj at index 3 reads the
// fourth digit.
const char* const moduleCodes[] = {"jk_sz", "xx_ls", "sj_et",  "sj_tj", "sj_sl", "sj_yy",
                                   "school", "jt_yy", "jt_tj", "jt_jkz", "other"};

// Passes empty user rights, so that an empty rights text has nothing to fall back on.
int right(const char* module, int kind, const char* rights) {
    return getRight(QString::fromLatin1(module), kind, QString::fromLatin1(rights), QString());
}

}  // namespace

TEST(GetRight, SjTjAtPositionFour) {
    struct Case {
        const char* rights;
        int kind;
        int expected;
    };
    // "000 7" and "000-1" have a blank and a minus at position 4, which grant nothing; the digit
    // after them is not read instead.
    const Case cases[] = {
        {"0001", 2, 1}, {"0004", 2, 1}, {"0002", 2, 1}, {"0000", 2, 0}, {"000", 2, 0},
        {"", 2, 0},     {"0006", 0, 1}, {"0006", 1, 1}, {"0006", 2, 1}, {"0005", 0, 1},
        {"0005", 1, 0}, {"0005", 2, 1}, {"0008", 2, 0}, {"0009", 0, 0}, {"000a", 2, 0},
        {"000 7", 2, 0}, {"000-1", 2, 0}, {"0007", 3, 0}, {"0007", -1, 0},
        {"0001777777777777777", 0, 0},  // a long text is read at its position only
    };
    for (const Case& c : cases)
        EXPECT_EQ(right("sj_tj", c.kind, c.rights), c.expected) << c.rights << " kind " << c.kind;
    EXPECT_EQ(right("SJ_TJ", 2, "0001"), 1);
    EXPECT_EQ(right("Sj_Tj", 0, "0004"), 1);
}

TEST(GetRight, DigitTable) {
    // digit, kind 0, kind 1, kind 2
    const int table[10][4] = {
        {0, 0, 0, 0}, {1, 0, 0, 1}, {2, 0, 1, 1}, {3, 0, 1, 1}, {4, 1, 0, 1},
        {5, 1, 0, 1}, {6, 1, 1, 1}, {7, 1, 1, 1}, {8, 0, 0, 0}, {9, 0, 0, 0},
    };
    // The digit acts as a sum of flags: 4 grants kind 0, 2 grants kind 1, and any digit from 1 to
    // 7 grants kind 2. So 5 = 4 + 1 gives 1, 0, 1, while 8 and 9 grant nothing.
    for (const auto& row : table) {
        const QString rights = QString::number(row[0]);
        for (int kind = 0; kind < 3; ++kind)
            EXPECT_EQ(getRight(QStringLiteral("jk_sz"), kind, rights, QString()), row[kind + 1])
                << "digit " << row[0] << " kind " << kind;
    }
}

TEST(GetRight, EachModuleReadsItsOwnPosition) {
    for (int position = 1; position <= 11; ++position) {
        // One 4 among zeros grants kind 0 to a single module, so a module reading a neighbour's
        // position fails here.
        QString rights(15, u'0');
        rights[position - 1] = u'4';
        for (int m = 0; m < 11; ++m) {
            const int expected = (m + 1 == position) ? 1 : 0;
            EXPECT_EQ(getRight(QString::fromLatin1(moduleCodes[m]), 0, rights, QString()), expected)
                << moduleCodes[m] << " on " << rights.toStdString();
        }
    }
}

TEST(GetRight, FullRightsGrantEveryNamedModuleOnly) {
    EXPECT_EQ(fullRights, u"777777777777777");
    for (const char* module : moduleCodes)
        for (int kind = 0; kind < 3; ++kind)
            EXPECT_EQ(getRight(QString::fromLatin1(module), kind, fullRights, QString()), 1)
                << module << " kind " << kind;
    // Codes must match whole: a trailing blank or a missing underscore makes the module unknown,
    // even with full rights.
    for (const char* module : {"abc", "", "sj_tj ", "sjtj"})
        for (int kind = 0; kind < 3; ++kind)
            EXPECT_EQ(getRight(QString::fromLatin1(module), kind, fullRights, QString()), 0)
                << module << " kind " << kind;
}

TEST(GetRight, EmptyRightsMeanTheUsersRights) {
    // sj_sl reads position 5, so "00001" grants kind 2 and the four digits of "0000" end too
    // early.
    EXPECT_EQ(getRight(QStringLiteral("sj_sl"), 2, QString(), QStringLiteral("00001")), 1);
    EXPECT_EQ(getRight(QStringLiteral("sj_sl"), 2, QString(), QStringLiteral("0000")), 0);
    EXPECT_EQ(getRight(QStringLiteral("sj_sl"), 2, QString(), QString()), 0);
    // Given rights win over the user's.
    EXPECT_EQ(getRight(QStringLiteral("sj_sl"), 2, QStringLiteral("00000"), fullRights), 0);
}

TEST(FullRightsUser, AdmAndQvdIgnoringCase) {
    for (const char* name : {"adm", "ADM", "Adm", "qvd", "QVD", "qVd"})
        EXPECT_TRUE(fullRightsUser(QString::fromLatin1(name))) << name;
    // Only case is ignored; blanks are not trimmed, and a longer or shorter name does not match.
    for (const char* name : {"admin", " adm", "adm ", "", "qv", "user"})
        EXPECT_FALSE(fullRightsUser(QString::fromLatin1(name))) << name;
}
