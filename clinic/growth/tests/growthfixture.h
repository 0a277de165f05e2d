#pragma once
#include "clinic/growth/growth.h"
#include "clinic/testing/connectedtest.h"
#include "common/frmErr.h"
#include "testsupport/responder.h"

#include <QPushButton>
#include <QStringList>
#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace growthtest {

using Cuts = std::array<std::optional<double>, 5>;

inline Cuts cuts(double a, double b, double c, double d, double e) { return Cuts{a, b, c, d, e}; }

// A fresh database with empty growth tables, the program connected to it.
class GrowthTest : public clinic::testing::ConnectedTest {
protected:
    void SetUp() override {
        savedRules_ = clinic::checkupRules();
        ConnectedTest::SetUp();
    }
    void TearDown() override {
        clinic::checkupRules() = savedRules_;
        ConnectedTest::TearDown();
    }

    static char letter(clinic::Measurement m) {
        switch (m) {
        case clinic::Measurement::Weight: return 'w';
        case clinic::Measurement::Height: return 'h';
        case clinic::Measurement::Head: return 't';
        case clinic::Measurement::Chest: return 'x';
        }
        return 'w';
    }

    // Makes sure the by-age row of (sex, age key) exists in table, then sets the
    // five cut points of measurement m (a missing value stays NULL).
    void setCuts(const QString& table, int sex, const QString& age, clinic::Measurement m, const Cuts& c) {
        if (scalar(QString("SELECT COUNT(*) FROM %1 WHERE iSex=? AND dAge=?").arg(table), {sex, age}).toInt() == 0)
            exec(QString("INSERT INTO %1 (iSex, dAge) VALUES (?, ?)").arg(table), {sex, age});
        QStringList sets;
        platform::Params p;
        for (int i = 0; i < 5; ++i) {
            sets << QString("f%1%2=?").arg(QChar(letter(m))).arg(i + 1);
            p << (c[i] ? QVariant(*c[i]) : QVariant());
        }
        p << sex << age;
        exec(QString("UPDATE %1 SET %2 WHERE iSex=? AND dAge=?").arg(table, sets.join(',')), p);
    }
    void setAllCuts(const QString& table, int sex, const QString& age, const Cuts& c) {
        for (auto m : {clinic::Measurement::Weight, clinic::Measurement::Height, clinic::Measurement::Head,
                       clinic::Measurement::Chest})
            setCuts(table, sex, age, m, c);
    }
    // A weight-for-height row of that fr1 (-2 SD) and fr3 (the median), the
    // other cut points spreading it wide enough that no weight a verdict case
    // judges lies beyond what a child of the height has: fr2 three quarters
    // of the way from fr1 to fr3, fr4 and fr5 1.25 and 1.5 times the median
    // (+5 SD at 2.25 times it). With fr1 or fr3 NULL the others are NULL too.
    void whRow(int sex, int iHeight, std::optional<double> fr1, std::optional<double> fr3) {
        auto value = [](std::optional<double> v) { return v ? QVariant(*v) : QVariant(); };
        std::optional<double> fr2, fr4, fr5;
        if (fr1 && fr3) {
            fr2 = *fr1 + (*fr3 - *fr1) * 0.75;
            fr4 = *fr3 * 1.25;
            fr5 = *fr3 * 1.5;
        }
        exec("INSERT INTO HWDegreeWHTab (iSex, iHeight, fr1, fr2, fr3, fr4, fr5) VALUES (?, ?, ?, ?, ?, ?, ?)",
             {sex, iHeight, value(fr1), value(fr2), value(fr3), value(fr4), value(fr5)});
    }

private:
    clinic::CheckupRules savedRules_;
};

// Answers the error window and keeps what it showed.
struct ErrorWindowWatch {
    testsupport::ScriptedResponder responder;
    QStringList reports;
    ErrorWindowWatch() {
        for (int i = 0; i < 8; ++i)
            responder.onDialog([this](QDialog* d) {
                if (auto* w = qobject_cast<common::frmErr*>(d)) {
                    reports << w->reportText;
                    w->cmdOK->click();
                }
            });
    }
};

}  // namespace growthtest
