// Escape in an open cell editor drops that entry and goes no further: the
// window around the grid does not see it, even one with a cancel button.
#include "platform/grid/grid.h"
#include "platform/ui/escapekey.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using platform::Grid;
using testsupport::pressEscape;
using testsupport::typeInto;

// One window and one data row serve all the cases in turn. Escape must restore the row each time,
// so the next case again starts from the texts in `before`.
TEST(GridEscape, AnOpenEditorDropsItsEntryAndTheWindowStaysOpen) {
    testsupport::ScriptedResponder r;
    QDialog window;
    auto* grid = new Grid(&window);
    auto* close = new QPushButton(QStringLiteral("关闭"), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(grid);
    layout->addWidget(close);
    int closeClicks = 0;
    QObject::connect(close, &QPushButton::clicked, &window, [&] {
        ++closeClicks;
        window.accept();
    });
    // Ties Escape in the window to the button, so a key that got past the editor would show up
    // both as a click and as a closed window.
    platform::ui::setCancelButton(&window, close);
    // Row 0 is the header and column 0 is fixed, which leaves row 1 with columns 1 to 5 as the
    // editable cells.
    grid->setRows(2);
    grid->setCols(6);
    grid->setColumnKind(1, Grid::CellKind::Text);
    // As a number column's rule: "12,7" refused, "92.5" taken.
    grid->setColumnEntryRule(2, [](const QString& t) -> std::optional<QString> {
        // A returned text refuses the entry and serves as its message; nullopt lets it through.
        if (t.contains(u','))
            return QStringLiteral("“") + t + QStringLiteral("”不是一个数字");
        return std::nullopt;
    });
    grid->setColumnCombo(3, {QStringLiteral("未知"), QStringLiteral("已矫治")}, false);
    grid->setColumnCombo(4, {QStringLiteral("无"), QStringLiteral("有")}, true);
    grid->setColumnKind(5, Grid::CellKind::Date);
    const QStringList before{"身高", "85.5", "未知", "无", "2024-03-05"};
    for (int c = 1; c <= 5; ++c)
        grid->setCellText(1, c, before[c - 1]);
    window.resize(600, 300);
    window.show();

    struct Case {
        const char* cell;
        int col;
        const char* typed;
    } cases[] = {
        {"text", 1, "体重"},
        {"number, an entry it would refuse", 2, "12,7"},
        {"number", 2, "92.5"},
        {"list with typing", 3, "新的"},
        {"list only, an entry chosen by its letter", 4, "y"},
        {"date, half typed", 5, "2026-1"},
        {"date, whole", 5, "2026-12-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        grid->setCurrentCell(1, c.col);
        typeInto(grid->table(), QString::fromUtf8(c.typed));
        // Typing alone has to open the editor. Without one, Escape would go to the window and
        // close it, so the test stops here.
        ASSERT_NE(grid->editor(), nullptr);
        pressEscape(&window);
        EXPECT_EQ(grid->editor(), nullptr);
        // Compares the whole row: after "92.5" is dropped, column 2 still reads "85.5" and its
        // neighbours are unchanged.
        for (int col = 1; col <= 5; ++col)
            EXPECT_EQ(grid->cellText(1, col), before[col - 1]) << col;
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(closeClicks, 0);
    }
    // Covers "12,7" too: an entry dropped by Escape is never judged, so its refusal must not be
    // told.
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
    // With no editor open the key is the window's.
    pressEscape(&window);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closeClicks, 1);
}

}  // namespace
