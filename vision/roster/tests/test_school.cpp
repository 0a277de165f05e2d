/*
 * Drives the school settings window through its page: fields are typed and the form is submitted,
 * then the messages, the window, the program state and the rows of appParamTab are compared. The
 * first test walks from a refused empty name through two stores to a reload from the database, so
 * its steps build on one another. The second test lets an SQLite trigger abort one statement of
 * the store and checks that neither the rows nor the state have changed.
 */
#include "rostertest.h"

#include "common/frmErr.h"
#include "platform/settings/appfolder.h"
#include "vision/core/localtables.h"

#include <QLabel>

using testsupport::ScriptedResponder;

namespace {

class School : public RosterTest {};

TEST_F(School, StoresNameProvinceAndCityAndClosesItsWindow) {
    platform::setProgramSetting("vistrel/shortTitle", "视力筛查");
    // With the table empty the page shows the fallback values 幼儿园 and 澜江省, and the row counts
    // below start from 0.
    localExec("delete from appParamTab");  // no schoolName row either
    ScriptedResponder r;
    vision::frmMain* m = start();
    ASSERT_TRUE(m);
    QPointer<vision::frmWEB> w = openByMenu(m, "menuSchool", "school");
    ASSERT_TRUE(w);
    EXPECT_EQ(fieldValue(w, "sSchoolName"), QString("幼儿园"));
    EXPECT_EQ(fieldValue(w, "sSheng"), QString("澜江省"));
    EXPECT_EQ(fieldValue(w, "action"), QString("updateSchool"));

    // An empty name: told, nothing stored, the window stays.
    type(w->WebEdit, "sSchoolName", "");
    submit(w, "editSchoolOKID");
    EXPECT_EQ(r.texts().value(0), QString("幼儿园名称不可为空！"));
    EXPECT_EQ(r.icons().value(0), platform::ui::Icon::Question);
    EXPECT_EQ(localScalar("select count(*) from appParamTab"), QString("0"));
    ASSERT_TRUE(w);

    // The first store inserts the three rows, with a name of quotes and markup.
    const QString name = "阳光<b>'幼儿园'</b>";
    type(w->WebEdit, "sSchoolName", name);
    type(w->WebEdit, "sSheng", "");
    type(w->WebEdit, "sShi", "东城");
    submit(w, "editSchoolOKID");
    EXPECT_EQ(r.texts().value(1), QString("更新成功！"));
    // The window may be hidden or already deleted when this is polled. The QPointer turns null on
    // deletion, so isNull has to be asked first.
    EXPECT_TRUE(browsertest::waitUntil([&] { return w.isNull() || w->isHidden(); }));
    EXPECT_EQ(window("school"), nullptr);
    EXPECT_EQ(m->labAppName->text(), name + "视力筛查");
    EXPECT_EQ(m->labAppName->x(), (m->width() - m->labAppName->width()) / 2);
    EXPECT_EQ(st().schoolName, name);
    // The emptied province is a value of its own: it is stored as a row with an empty text and
    // does not fall back to 澜江省.
    EXPECT_EQ(st().provinceName, QString());
    EXPECT_EQ(localScalar("select count(*) from appParamTab"), QString("3"));
    EXPECT_EQ(localScalar("select sParamValue from appParamTab where sParam='schoolName'"), name);
    EXPECT_EQ(localScalar("select sParamValue from appParamTab where sParam='sSheng'"), QString(""));

    // The second store updates the same rows; the page shows the name escaped.
    w = openByMenu(m, "menuSchool", "school");
    ASSERT_TRUE(w);
    EXPECT_EQ(fieldValue(w, "sSchoolName"), name);
    type(w->WebEdit, "sSheng", "澜江");
    submit(w, "editSchoolOKID");
    EXPECT_EQ(localScalar("select count(*) from appParamTab"), QString("3"));
    EXPECT_EQ(localScalar("select sParamValue from appParamTab where sParam='sSheng'"), QString("澜江"));

    // After a restart the stored values are read.
    vision::resetState();
    openLocal();
    vision::getAppParam();
    EXPECT_EQ(st().schoolName, name);
    EXPECT_EQ(st().provinceName, QString("澜江"));
    EXPECT_EQ(st().cityName, QString("东城"));
}

// The error window names the row whose store failed; nothing is stored and
// the window stays.
TEST_F(School, AFailingStoreNamesItsRowAndKeepsTheRowsAndTheWindow) {
    // Only sSheng has a row, so one submit needs an update for it and inserts for the others; each
    // case below refuses one of the two kinds.
    localExec("insert into appParamTab (sParam,sParamValue) values ('sSheng','旧省')");
    struct Case {
        const char *trigger, *statement;
    } cases[] = {
        {"create trigger refuse before insert on appParamTab when new.sParam='sShi' "
         "begin select raise(abort,'refused'); end",
         "[相关sql]insert into appParamTab (sParamValue,sParam) values (?,'sShi')"},
        {"create trigger refuse before update on appParamTab when new.sParam='sSheng' "
         "begin select raise(abort,'refused'); end",
         "[相关sql]update appParamTab set sParamValue=? where sParam='sSheng'"},
    };
    ScriptedResponder r;
    vision::frmMain* m = start();
    ASSERT_TRUE(m);
    vision::frmWEB* w = openByMenu(m, "menuSchool", "school");
    ASSERT_TRUE(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        // Both triggers share the name refuse, so the former one must go before the next can be
        // created.
        localExec("drop trigger if exists refuse");
        localExec(c.trigger);
        QString report;
        r.onDialog([&report](QDialog* d) {
            if (auto* e = qobject_cast<common::frmErr*>(d))
                report = e->reportText;
            // Closes the dialog, so that submit can return.
            d->reject();
        });
        type(w->WebEdit, "sSchoolName", "新名");
        type(w->WebEdit, "sSheng", "新省");
        submit(w, "editSchoolOKID");
        EXPECT_TRUE(report.startsWith("在mod_xx 的 updateSchool_T()中发生如下错误：")) << report.toStdString();
        EXPECT_TRUE(report.endsWith(QString(c.statement) + "\r\n")) << report.toStdString();
        EXPECT_FALSE(r.texts().contains("更新成功！"));
        EXPECT_EQ(localScalar("select sParamValue from appParamTab where sParam='sSheng'"), QString("旧省"));
        EXPECT_EQ(localScalar("select count(*) from appParamTab where sParam='schoolName'"), QString("0"));
        EXPECT_EQ(window("school"), w);
        // The state still holds the fallback name, as no schoolName row was there at the start.
        EXPECT_EQ(st().schoolName, QString("幼儿园"));
    }
}

}  // namespace
