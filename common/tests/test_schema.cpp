#include "common/schema.h"
#include "testsupport/testdatabase.h"

#include <QSet>

using common::columnLength;

namespace {

class Schema : public testsupport::DatabaseTest {
protected:
    // "table.column" -> "data_type(length)" of every column of this test's database.
    QHash<QString, QString> liveTypes() {
        QHash<QString, QString> types;
        platform::Recordset rs;
        rs.open("SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS "
                "WHERE TABLE_SCHEMA = ?",
                admin(), {dbName()});
        for (; !rs.eof(); rs.moveNext()) {
            QString type = rs.field(2).toString();
            if (type == "varchar")
                type += "(" + rs.field(3).toString() + ")";
            types.insert((rs.field(0).toString() + "." + rs.field(1).toString()).toLower(), type);
        }
        return types;
    }
    QString typeOf(const QString& table, const QString& column) {
        return liveTypes().value((table + "." + column).toLower());
    }
    // The parts of a key as the server reports them, "col" or "col(prefix)".
    QStringList keyParts(const QString& table, const QString& key) {
        QStringList parts;
        platform::Recordset rs;
        rs.open("SELECT COLUMN_NAME, SUB_PART FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = ? "
                "AND TABLE_NAME = ? AND INDEX_NAME = ? ORDER BY SEQ_IN_INDEX",
                admin(), {dbName(), table.toLower(), key});
        for (; !rs.eof(); rs.moveNext())
            parts << rs.field(0).toString() + (rs.field(1).isNull() ? "" : "(" + rs.field(1).toString() + ")");
        return parts;
    }
};

// The built-in layout is the one the server makes of schema.sql: every table
// and column is there, and every bounded text has the length the server gives it.
TEST_F(Schema, BuiltInLayoutIsTheServersReadingOfTheSchemaFile) {
    const QHash<QString, QString> live = liveTypes();
    QSet<QString> declared;
    for (const common::SchemaTable& t : common::vantoSchema())
        for (const common::SchemaColumn& c : t.columns) {
            const QString key = (t.name + "." + c.name).toLower();
            declared.insert(key);
            ASSERT_TRUE(live.contains(key)) << key.toStdString();
            const QString type = live.value(key);
            if (type.startsWith("varchar"))
                EXPECT_EQ(type, QString("varchar(%1)").arg(c.length)) << key.toStdString();
            else
                EXPECT_EQ(c.length, 0) << key.toStdString();
        }
    for (auto it = live.begin(); it != live.end(); ++it)
        EXPECT_TRUE(declared.contains(it.key())) << "not read from the schema: " << it.key().toStdString();
    EXPECT_GT(common::vantoSchema().size(), 20);
}

// A change of a child's records copies the rows it replaces into the undo
// tables column by column: each holds every column of its table, of the same
// type, besides the change's id; MyISAM like every table, so that the
// database stays one folder of files.
TEST(SchemaFile, TheSaveJournalsCopiesHoldTheirTablesColumns) {
    const std::pair<const char*, const char*> copies[] = {{"checkbodysjundotab", "checkbodysjtab"},
                                                          {"jk_yfjz_undotab", "jk_yfjz_tab"},
                                                          {"childsjundotab", "childsjtab"}};
    for (const auto& [copy, table] : copies) {
        SCOPED_TRACE(copy);
        const common::SchemaTable* c = common::schemaTable(copy);
        const common::SchemaTable* t = common::schemaTable(table);
        ASSERT_TRUE(c && t);
        ASSERT_EQ(c->columns.size(), t->columns.size() + 1);
        EXPECT_EQ(c->columns[0].name, "sSaveId");
        for (const common::SchemaColumn& col : t->columns) {
            const common::SchemaColumn* held = c->column(col.name);
            ASSERT_TRUE(held) << col.name.toStdString();
            // The key column's own numbering and key stay with its table.
            const QString type = col.definition.section(' ', 0, 0);
            EXPECT_EQ(held->definition.section(' ', 0, 0), type) << col.name.toStdString();
            EXPECT_EQ(held->length, col.length) << col.name.toStdString();
        }
    }
    for (const char* name : {"checkbodysjsavetab", "checkbodysjundotab", "jk_yfjz_undotab", "childsjundotab"})
        EXPECT_TRUE(common::schemaTable(name)->createStatement.contains("ENGINE=MyISAM")) << name;
}

TEST(ColumnLength, BoundedTextsAndOthers) {
    struct Case {
        const char* table;
        const char* column;
        int length;
    } cases[] = {
        {"childsjtab", "sNo", 30},       {"ChildSJTab", "SNAME", 50},     {"checkbodysjtab", "sNo", 30},
        {"childsjtab", "sCMB16", 100},   {"childsjtab", "sAddr", 200},    {"jk_yfjz_tab", "sNo", 30},
        {"checkbodysjtab", "sValue", 0}, {"childsjtab", "dBirthday", 0},  {"childsjtab", "id", 0},
        {"childsjtab", "nothing", 0},    {"notable", "sNo", 0},           {"datatab", "sParamVaue", 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(columnLength(c.table, c.column), c.length) << c.table << "." << c.column;
}

// A database made with the earlier layout: long texts everywhere, card
// numbers of 1000 characters with prefix keys, and a table missing.
const char* const oldLayout[] = {
    "DROP TABLE childsjtab",
    "CREATE TABLE childsjtab (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, sNo VARCHAR(1000) NULL, sName TEXT NULL, "
    "iSex INT NULL, dBirthday DATE NULL, dCreateDate DATE NULL, sTel TEXT NULL, sAddr TEXT NULL, sPic TEXT NULL, "
    "sFather TEXT NULL, sFAge TEXT NULL, sFHeight TEXT NULL, sFMP TEXT NULL, sMonth TEXT NULL, sMAge TEXT NULL, "
    "sMHeight TEXT NULL, sMMP TEXT NULL, sTC TEXT NULL, sCC TEXT NULL, sYZ TEXT NULL, sYT TEXT NULL, "
    "sWeight TEXT NULL, sHeight TEXT NULL, sCMB1 TEXT NULL, sCMB2 TEXT NULL, sCMB3 TEXT NULL, sCMB4 TEXT NULL, "
    "sCMB5 TEXT NULL, sCMB6 TEXT NULL, sCMB7 TEXT NULL, sCMB8 TEXT NULL, sCMB9 TEXT NULL, sCMB10 TEXT NULL, "
    "sCMB11 TEXT NULL, sCMB12 TEXT NULL, sCMB13 TEXT NULL, sCMB14 TEXT NULL, sCMB15 TEXT NULL, "
    "KEY idx_childsjtab_sno (sNo(191))) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4",
    "DROP TABLE checkbodysjtab",
    "CREATE TABLE checkbodysjtab (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, dCheckTime DATETIME NULL, "
    "sNo VARCHAR(1000) NULL, iSmallItemID INT NULL, sValue TEXT NULL, iCure INT NULL, iCheck INT NULL, "
    "sJianKangJianYi TEXT NULL, KEY idx_checkbodysjtab_sno (sNo(191), dCheckTime), "
    "KEY idx_checkbodysjtab_item (iSmallItemID)) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4",
    "DROP TABLE schooltab",
    "DROP TABLE checkbodysjsavetab, checkbodysjundotab, jk_yfjz_undotab",
};

TEST_F(Schema, UpgradeOfTheEarlierLayoutKeepsEveryRowAndNeverCutsAText) {
    for (const char* sql : oldLayout)
        exec(sql);
    const QString longAge = QString(25, QChar(0x5C81));  // longer than the 20 of the new type
    exec("INSERT INTO childsjtab (sNo, sName, dBirthday, sAddr, sFAge, sCMB15) VALUES "
         "('2009030001', '张喆', '2008-03-15', '沐城市 人民路 1 号', '35', '母乳'), "
         "(?, ?, '2008-04-01', NULL, ?, ''), ('', NULL, NULL, NULL, NULL, NULL)",
         {QString(30, '9'), QString(50, QChar(0x5803)), longAge});
    for (int i = 0; i < 300; ++i)
        exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, sJianKangJianYi) VALUES "
             "(?, '2009030001', ?, '12.5', '多喝水')",
             {QDateTime(QDate(2009, 1, 1).addDays(i), QTime(0, 0)), i % 20});
    const QString before = scalar("SELECT CONCAT(COUNT(*), ':', SUM(CRC32(CONCAT_WS('|', sNo, sName, dBirthday, sAddr, "
                                  "sFAge, sCMB15)))) FROM childsjtab");

    const common::SchemaUpgrade done = common::upgradeVantoTables(admin());
    EXPECT_TRUE(done.changedTables.contains("childsjtab"));
    EXPECT_TRUE(done.changedTables.contains("checkbodysjtab"));
    EXPECT_TRUE(done.changedTables.contains("schooltab"));
    for (const char* journal : {"checkbodysjsavetab", "checkbodysjundotab", "jk_yfjz_undotab"})
        EXPECT_TRUE(done.changedTables.contains(journal)) << journal;
    EXPECT_EQ(done.keptColumns, QStringList{"childsjtab.sFAge"});

    EXPECT_EQ(scalar("SELECT CONCAT(COUNT(*), ':', SUM(CRC32(CONCAT_WS('|', sNo, sName, dBirthday, sAddr, sFAge, "
                     "sCMB15)))) FROM childsjtab"),
              before);
    EXPECT_EQ(scalar("SELECT sFAge FROM childsjtab WHERE sFAge IS NOT NULL AND sFAge <> '35'"), longAge);
    EXPECT_EQ(scalar("SELECT sName FROM childsjtab WHERE sNo = ?", {QString(30, '9')}), QString(50, QChar(0x5803)));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjtab WHERE sNo = '2009030001' AND sJianKangJianYi = '多喝水'"),
              "300");

    EXPECT_EQ(typeOf("childsjtab", "sNo"), "varchar(30)");
    EXPECT_EQ(typeOf("childsjtab", "sName"), "varchar(50)");
    EXPECT_EQ(typeOf("childsjtab", "sAddr"), "varchar(200)");
    EXPECT_EQ(typeOf("childsjtab", "sFAge"), "text");
    EXPECT_EQ(typeOf("childsjtab", "sCMB16"), "varchar(100)");  // added
    EXPECT_EQ(typeOf("checkbodysjtab", "sNo"), "varchar(30)");
    EXPECT_EQ(typeOf("checkbodysjtab", "sValue"), "text");
    EXPECT_EQ(typeOf("schooltab", "sName"), "varchar(100)");
    EXPECT_EQ(keyParts("childsjtab", "idx_childsjtab_sno"), QStringList{"sNo"});
    EXPECT_EQ(keyParts("checkbodysjtab", "idx_checkbodysjtab_sno"), (QStringList{"sNo", "dCheckTime"}));
    EXPECT_EQ(keyParts("checkbodysjtab", "idx_checkbodysjtab_time"), (QStringList{"dCheckTime", "sNo"}));

    // Once in place, a second run changes nothing; the long text still keeps its column.
    const common::SchemaUpgrade again = common::upgradeVantoTables(admin());
    EXPECT_TRUE(again.changedTables.isEmpty()) << again.changedTables.join(",").toStdString();
    EXPECT_EQ(again.keptColumns, QStringList{"childsjtab.sFAge"});
}

// The acuities stored before their notation was kept are read in the one in
// force when the column is added, once: a later switch of the setting, or a
// later upgrade, re-decides none of them; a row written afterwards without
// the column has none (NULL), and one with it keeps its own.
TEST_F(Schema, StoredAcuitiesOfBeforeTakeTheNotationInForceWhenTheColumnIsAdded) {
    struct Case {
        const char* what;
        QStringList settings;  // the appParamTab rows named iSLModel, in order
        const char* notation;
    } cases[] = {
        {"decimal", {"1"}, "1"},
        {"five-point", {"0"}, "0"},
        {"no row: five-point, as the programs take it", {}, "0"},
        {"blanks around the number", {" 1 "}, "1"},
        {"another number: decimal", {"2"}, "1"},
        {"no number: five-point", {"abc"}, "0"},
        {"the last row wins", {"0", "1"}, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM appParamTab");
        exec("DELETE FROM checkbodysjtab");
        exec("DELETE FROM checkbodysjundotab");
        for (const QString& v : c.settings)
            exec("INSERT INTO appParamTab (sParamName, sParamValue) VALUES ('iSLModel', ?)", {v});
        exec("ALTER TABLE checkbodysjtab DROP COLUMN iSLModel");
        exec("ALTER TABLE checkbodysjundotab DROP COLUMN iSLModel");
        exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCheck) VALUES "
             "('2025-03-01', 'a1', 11, '1.2', 1), ('2025-03-01', 'a1', 12, '4.9+2', 1)");
        exec("INSERT INTO checkbodysjundotab (sSaveId, id, dCheckTime, sNo, iSmallItemID, sValue) VALUES "
             "('s1', 7, '2025-03-01', 'a1', 11, '0.8')");

        const common::SchemaUpgrade done = common::upgradeVantoTables(admin());
        EXPECT_EQ(done.changedTables, (QStringList{"checkbodysjtab", "checkbodysjundotab"}));
        EXPECT_EQ(scalar("SELECT GROUP_CONCAT(iSLModel ORDER BY iSmallItemID) FROM checkbodysjtab"),
                  QString("%1,%1").arg(c.notation));
        EXPECT_EQ(scalar("SELECT iSLModel FROM checkbodysjundotab"), c.notation);

        // Written afterwards: NULL without the column, its own with it.
        exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue) VALUES ('2025-04-01', 'a1', 11, '5.0')");
        exec("INSERT INTO checkbodysjundotab (sSaveId, id, iSmallItemID, sValue) VALUES ('s2', 8, 11, '5.0')");
        EXPECT_EQ(scalar("SELECT COALESCE(iSLModel, 'null') FROM checkbodysjtab WHERE dCheckTime = '2025-04-01'"),
                  "null");
        EXPECT_EQ(scalar("SELECT COALESCE(iSLModel, 'null') FROM checkbodysjundotab WHERE sSaveId = 's2'"), "null");

        // The setting switched, the tables brought up to date again: nothing
        // stored is decided anew.
        exec("UPDATE appParamTab SET sParamValue = IF(sParamValue = '0', '1', '0')");
        const common::SchemaUpgrade again = common::upgradeVantoTables(admin());
        EXPECT_TRUE(again.changedTables.isEmpty()) << again.changedTables.join(",").toStdString();
        EXPECT_EQ(scalar("SELECT GROUP_CONCAT(COALESCE(iSLModel, 'null') ORDER BY dCheckTime, iSmallItemID) "
                         "FROM checkbodysjtab"),
                  QString("%1,%1,null").arg(c.notation));
    }
}

// A backup made before the notation was kept lacks only columns the upgrade
// adds: the restore's layout check takes it.
TEST(SchemaFile, TheAcuityNotationIsAColumnTheUpgradeAdds) {
    EXPECT_TRUE(common::isLaterAddition("checkbodysjtab", "iSLModel"));
    EXPECT_TRUE(common::isLaterAddition("checkbodysjundotab", "iSLModel"));
    EXPECT_FALSE(common::isLaterAddition("checkbodysjtab", "sValue"));
}

TEST_F(Schema, UpgradeOfADatabaseInPlaceChangesNothing) {
    const common::SchemaUpgrade done = common::upgradeVantoTables(admin());
    EXPECT_TRUE(done.changedTables.isEmpty()) << done.changedTables.join(",").toStdString();
    EXPECT_TRUE(done.keptColumns.isEmpty());
}

}  // namespace
