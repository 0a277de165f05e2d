#pragma once
// What the second programs of the two-program tests share in answering
// their windows: every message text noted, an input box answered with its
// value, no file chosen, the error window's report noted and the window
// closed, a window shown while a child's lock is held noted as "[held]",
// and an end of the program ended at once.
#include "common/frmErr.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowguard.h"

#include <QDialog>
#include <QStringList>

#include <cstdlib>

namespace testsupport {

class SecondProgramDriver : public platform::ui::Responder {
public:
    SecondProgramDriver() {
        platform::ui::setResponder(this);
        platform::ui::setHeldAtWindowListener([this](const QString& held, const QString& window) {
            said << QStringLiteral("[held] ") + held + QStringLiteral(": ") + window;
        });
    }
    ~SecondProgramDriver() override { platform::ui::setResponder(nullptr); }
    SecondProgramDriver(const SecondProgramDriver&) = delete;
    SecondProgramDriver& operator=(const SecondProgramDriver&) = delete;

    QStringList said;

    QString input(const QString&, const QString&, const QString& value) override { return value; }
    QString fileName(const platform::ui::FileRequest&) override { return {}; }
    void dialogShown(QDialog* d) override {
        noteErrorWindow(d);
        d->reject();
    }
    void endProgram() override { std::_Exit(3); }

protected:
    // Notes the report of an error window; false for any other window.
    bool noteErrorWindow(QDialog* d) {
        auto* e = qobject_cast<common::frmErr*>(d);
        if (!e)
            return false;
        QString report = e->reportText;
        report.replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
        said << QStringLiteral("[错误报告] ") + report;
        return true;
    }
};

}  // namespace testsupport
