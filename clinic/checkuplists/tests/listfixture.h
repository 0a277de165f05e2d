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

// A fresh database with the program connected to it, and small helpers to
// put children and check-ups into it.
class ListsTest : public clinic::testing::ConnectedTest {
protected:
    void TearDown() override {
        platform::office::setOpenHook({});
        ConnectedTest::TearDown();
    }

    void addChild(const QString& no, const QString& name, const QVariant& born, const QVariant& sex = 1) {
        exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday) VALUES (?, ?, ?, ?)", {no, name, sex, born});
    }
    // A saved check-up: one row per item, all at the same check time.
    void addCheckup(const QString& no, const QString& when, QList<int> items = {1, 2, 9999}) {
        for (int item : items)
            exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCheck) VALUES (?, ?, ?, '1', 1)",
                 {when, no, item});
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
