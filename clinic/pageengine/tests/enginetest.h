#pragma once
#include "clinic/core/state.h"
#include "clinic/pageengine/definitions.h"
#include "clinic/pageengine/engine.h"
#include "clinic/testing/connectedtest.h"
#include "common/frmErr.h"
#include "common/querystring.h"
#include "testsupport/qtprint.h"
#include "testsupport/responder.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace enginetest {

inline QString fixturePath(const QString& name) {
    return testsupport::sourceRoot() + QStringLiteral("/clinic/pageengine/tests/fixtures/") + name;
}

// Writes a definition file as an installation keeps one: GB18030 bytes.
inline void writeDefinition(const QString& folder, const QString& fileName, const QString& xml) {
    QDir().mkpath(folder);
    QFile f(folder + QLatin1Char('/') + fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QStringEncoder enc("GB18030");
    f.write(enc.encode(xml));
}

inline QString readFixture(const QString& name) {
    QFile f(fixturePath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(f.readAll());
}

// The program connected to a fresh database, with one page window's pairs
// for the engine to read and write, and the engine registered.
class EngineTest : public clinic::testing::ConnectedTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ConnectedTest::SetUp());
        clinic::registerPageEngine();
        st().webFormParams = {clinic::webFormParam{}, clinic::webFormParam{}};
        st().webFormSlots = {clinic::webFormSlot{}, clinic::webFormSlot{1, QStringLiteral("jk_sjtj")}};
        st().currentWebIndex = 1;
        st().currentUser = QStringLiteral("adm");
    }

    QString dataFolder() const { return env->appFolder() + QStringLiteral("/data"); }
    void define(const QString& fileName, const QString& xml) { writeDefinition(dataFolder(), fileName, xml); }
    // Copies fixture definition files into data/ and loads them.
    void loadFixtures(const QStringList& files) {
        for (const QString& f : files)
            define(f, readFixture(f));
        clinic::pageengine::loadQueryConfig();
    }
    // One query's definition file, loaded with whatever else data/ holds.
    void defineQuery(const QString& name, const QString& attributes, const QString& body) {
        define(name + QStringLiteral(".xml"),
               QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<allquerys>\r\n<query name=\"") + name +
                   QStringLiteral("\" ") + attributes + QStringLiteral(">\r\n") + body +
                   QStringLiteral("\r\n</query>\r\n</allquerys>\r\n"));
    }
    // One field element: name, label, type, showtype and further members.
    static QString fieldXml(const QString& name, const QString& label, int type, int showtype,
                         const QString& more = QString()) {
        return QStringLiteral("<field name=\"%1\"><nameHZ>%2</nameHZ><type>%3</type><showtype>%4</showtype>%5</field>")
            .arg(name, label)
            .arg(type)
            .arg(showtype)
            .arg(more);
    }
    // Runs the statements of a fixture SQL file as administrator.
    void tables(const QString& file) { testsupport::runSqlScript(admin(), fixturePath(file)); }

    // The window's pairs, replaced as a tree node does.
    void pairs(const QString& query) {
        st().webFormParams[1] = clinic::webFormParam{common::parseQueryString(query), {}};
    }
    // Merges pairs as a click does.
    void click(const QString& query) { common::mergeParams(st().webFormParams[1].params, common::parseQueryString(query)); }
    QString param(const QString& name) {
        const auto& p = st().webFormParams[1].params;
        return p.isEmpty() ? QString() : common::getParam(p, name, true);
    }
    clinic::pageSearch& search() { return st().webFormParams[1].search; }

    // Answers every error window and keeps its report.
    void catchReports(testsupport::ScriptedResponder& r) {
        for (int i = 0; i < 8; ++i)
            r.onDialog([this](QDialog* d) {
                if (auto* e = qobject_cast<common::frmErr*>(d))
                    reports << e->reportText;
            });
    }
    QStringList reports;
    // Answers what a test did not expect, so that no message box waits.
    testsupport::ScriptedResponder unexpected;
};

}  // namespace enginetest
