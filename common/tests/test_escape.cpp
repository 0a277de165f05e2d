// Escape in the windows every program shares, sent to the window as the
// keyboard sends it: only the error window, whose 确定 is its cancel button,
// closes on it; every other one stays open with what was typed into it.
#include "common/frmCam.h"
#include "common/frmErr.h"
#include "common/frmSelUser.h"
#include "common/frmUser.h"
#include "common/frmWEB_C.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/errorwindow.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using testsupport::EscapeCase;
using testsupport::typeInto;

class AReportWindow : public common::frmWEB_C {
public:
    AReportWindow() : common::frmWEB_C(Kind{}) {}

protected:
    void dispatch(const QString&) override {}
};

template <class W>
W* as(QWidget* w) {
    auto* typed = dynamic_cast<W*>(w);
    EXPECT_NE(typed, nullptr);
    return typed;
}

TEST(SharedWindows, EscapeClosesOnlyTheErrorWindow) {
    browsertest::prepareEngineEnvironment();
    testsupport::ScriptedResponder r;
    const auto errorWindow = [](common::frmErr::Repair repair) {
        return [repair]() -> std::unique_ptr<QWidget> {
            auto w = std::make_unique<common::frmErr>(nullptr, repair);
            w->setReport(QStringLiteral("在frmSJ 的 cmdSaveAll_Click()中发生如下错误："));
            QObject::connect(w.get(), &QDialog::accepted, w.get(), [p = w.get()] { p->setProperty("ok", true); });
            return w;
        };
    };
    const auto closedByOk = [](QWidget* w) { EXPECT_TRUE(w->property("ok").toBool()); };
    const EscapeCase cases[] = {
        {"frmErr (with the repair button)", errorWindow(common::frmErr::Repair::Offered), {}, closedByOk, true},
        {"frmErr (without it)", errorWindow(common::frmErr::Repair::NotOffered), {}, closedByOk, true},
        {"frmWait", [] { return std::make_unique<common::frmWait>(); }},
        {"frmSelUser",
         [] { return std::make_unique<common::frmSelUser>(); },
         [](QWidget* w) { typeInto(as<common::frmSelUser>(w)->txtNo, "C1001"); },
         [](QWidget* w) { EXPECT_EQ(as<common::frmSelUser>(w)->txtNo->text(), "C1001"); }},
        {"frmUser",
         [] { return std::make_unique<common::frmUser>(common::ChildFormVariant::forPicker()); },
         [](QWidget* w) {
             typeInto(as<common::frmUser>(w)->txtNo, "C2001");
             typeInto(as<common::frmUser>(w)->txtTel, "13800000000");
         },
         [](QWidget* w) {
             EXPECT_EQ(as<common::frmUser>(w)->txtNo->text(), "C2001");
             EXPECT_EQ(as<common::frmUser>(w)->txtTel->text(), "13800000000");
         }},
        {"frmCam", [] { return std::make_unique<common::frmCam>(); }},
        {"frmWEB_C", [] { return std::make_unique<AReportWindow>(); }},
    };
    // The child form reads its value lists as it opens, with no database
    // here: its error window says so.
    testsupport::expectErrorWindows(r, {QStringLiteral("在frmUser 的 Form_Load中发生如下错误：")});
    for (const EscapeCase& c : cases)
        testsupport::expectEscape(c);
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

}  // namespace
