#include "clinic/catalogue/checkupeditors.h"

#include "clinic/core/state.h"
#include "platform/ui/ui.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QScreen>

namespace clinic {

namespace checkupeditors_detail {

void setupEditorWindow(QDialog* dialog, int widthTwips, int heightTwips) {
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    // 15 twips to a pixel at 96 dots per inch.
    dialog->setFixedSize(widthTwips / 15, heightTwips / 15);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), dialog->size());
        frame.moveCenter(screen->availableGeometry().center());
        dialog->move(frame.topLeft());
    }
}

void layOutCommandsAboveGrid(QDialog* dialog, std::initializer_list<QPushButton*> commands, QWidget* grid) {
    auto* top = new QHBoxLayout;
    for (auto* b : commands) {
        b->setAutoDefault(false);
        top->addWidget(b);
    }
    top->addStretch();
    auto* main = new QVBoxLayout(dialog);
    main->setContentsMargins(6, 4, 6, 6);
    main->addLayout(top);
    main->addWidget(grid, 1);
}

bool isNumericText(const QString& text) {
    QString t = text;
    t.remove(QLatin1Char(' ')).remove(QLatin1Char(',')).remove(QChar(0x3000));
    if (t.isEmpty())
        return false;
    bool ok = false;
    t.toDouble(&ok);
    return ok;
}

}  // namespace checkupeditors_detail

void registerCheckupEditors() {
    auto& w = state().windows;
    w.add(QStringLiteral("frmTJNL"), [] {
        frmTJNL dlg;
        platform::ui::execDialog(dlg);
    });
    w.add(QStringLiteral("frmTJJY"), [] {
        frmTJJY dlg;
        platform::ui::execDialog(dlg);
    });
    w.add(QStringLiteral("frmTJJZ"), [] {
        frmTJJZ dlg;
        platform::ui::execDialog(dlg);
    });
}

}  // namespace clinic
