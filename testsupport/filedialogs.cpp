#include "testsupport/filedialogs.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace testsupport {

bool whileModal(const std::function<void()>& call, const std::function<void(QWidget*)>& look, QWidget* opener) {
    bool looked = false;
    std::function<void()> poll = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == opener) {
            QTimer::singleShot(10, poll);
            return;
        }
        look(modal);
        looked = true;
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
    };
    QTimer::singleShot(0, poll);
    call();
    return looked;
}

QMap<QString, QStringList> fileDialogRows(QWidget* dialog, int rows) {
    QMap<QString, QStringList> found;
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return found;
    QAbstractItemModel* m = view->model();
    if (!QTest::qWaitFor([&] { return m->rowCount(view->rootIndex()) >= rows; }))
        return found;
    for (int r = 0; r < m->rowCount(view->rootIndex()); ++r) {
        QStringList row;
        for (int c = 0; c < 4; ++c)
            row << m->index(r, c, view->rootIndex()).data().toString();
        found[row[0]] = row;
    }
    return found;
}

}  // namespace testsupport
