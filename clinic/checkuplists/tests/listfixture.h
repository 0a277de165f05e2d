#pragma once
#include "clinic/testing/connectedtest.h"
#include "platform/grid/grid.h"
#include "platform/office/desktopopen.h"
#include "platform/office/workbookreader.h"
#include "testsupport/responder.h"

#include <QDateTime>
#include <QList>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStringList>

namespace listtest {

// The collations the lists are tried in: the schema's own, two that give a
// Chinese character two weights, a binary one that pads and one that does
// not, and one of three levels, whose comparison no key carries.
struct Collation {
    const char* name;  // nullptr: the schema's own
    bool keyed;        // the list joins on keys; else the server joins
};
inline constexpr Collation kCollations[] = {
    {nullptr, true},
    {"utf8mb4_unicode_ci", true},
    {"utf8mb4_uca1400_ai_ci", true},
    {"utf8mb4_bin", true},
    {"utf8mb4_nopad_bin", true},
    {"utf8mb4_uca1400_as_cs", false},
};

// Texts as long as their columns (card numbers 30 characters, names 50),
// told apart by their last character only.
inline QString longText(int length, const QString& end) {
    return QStringLiteral("阳光幼儿园大班二组张小明同学").repeated(4).left(length - end.size()) + end;
}

// A fresh database with the program connected to it, and small helpers to
// put children and check-ups into it.
class ListsTest : public clinic::testing::ConnectedTest {
protected:
    void TearDown() override {
        platform::office::setOpenHook({});
        ConnectedTest::TearDown();
    }

    // A null QVariant stands for NULL.
    void addChild(const QVariant& no, const QVariant& name, const QVariant& born, const QVariant& sex = 1) {
        exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday) VALUES (?, ?, ?, ?)", {no, name, sex, born});
    }
    // A saved check-up: one row per item, all at the same check time.
    void addCheckup(const QVariant& no, const QVariant& when, QList<int> items = {1, 2, 9999}) {
        for (int item : items)
            exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCheck) VALUES (?, ?, ?, '1', 1)",
                 {when, no, item});
    }

    // The card numbers of both tables (and with names, the children's names)
    // in the collation named, with their lengths; the schema's own for none.
    void collateTexts(const char* collation, bool names) {
        const QString in = collation ? QStringLiteral(" COLLATE %1").arg(QString::fromUtf8(collation)) : QString();
        exec(QStringLiteral("ALTER TABLE checkbodysjtab MODIFY sNo VARCHAR(30)%1 NULL").arg(in));
        exec(QStringLiteral("ALTER TABLE childsjtab MODIFY sNo VARCHAR(30)%1 NULL").arg(in));
        if (names)
            exec(QStringLiteral("ALTER TABLE childsjtab MODIFY sName VARCHAR(50)%1 NULL").arg(in));
    }

    // Data rows of the grid, one text per row: the given columns joined by "|".
    static QStringList rowsOf(const platform::Grid& g, QList<int> cols) {
        QStringList out;
        for (int r = 1; r < g.rows(); ++r) {
            QStringList cells;
            for (int c : cols)
                cells << g.cellText(r, c);
            out << cells.join('|');
        }
        return out;
    }
    static QStringList headerOf(const platform::Grid& g) {
        QStringList out;
        for (int c = 0; c < g.cols(); ++c)
            out << g.cellText(0, c);
        return out;
    }

    // Runs an export and reads back the workbook the desktop was asked to show.
    template <class Click>
    QList<QStringList> exported(Click click) {
        QString opened;
        platform::office::setOpenHook([&](const QString& path) {
            opened = path;
            return true;
        });
        click();
        platform::office::setOpenHook({});
        QList<QStringList> sheet;
        EXPECT_FALSE(opened.isEmpty());
        EXPECT_TRUE(platform::office::readFirstSheet(opened, sheet)) << opened.toStdString();
        return sheet;
    }

    // Runs a print and reports the preview that opened: its title and whether
    // its page is landscape.
    struct Preview {
        bool shown = false;
        QString title;
        bool landscape = false;
    };
    template <class Click>
    Preview preview(Click click) {
        testsupport::ScriptedResponder r;
        Preview p;
        r.onDialog([&](QDialog* d) {
            auto* pd = qobject_cast<QPrintPreviewDialog*>(d);
            p.shown = pd != nullptr;
            p.title = d->windowTitle();
            if (pd)
                p.landscape = pd->printer()->pageLayout().orientation() == QPageLayout::Landscape;
            d->reject();
        });
        click();
        return p;
    }
};

}  // namespace listtest
