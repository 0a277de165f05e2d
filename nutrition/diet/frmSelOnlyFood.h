#pragma once
#include "platform/db/value.h"

#include <QDialog>
#include <QIcon>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class Grid;
}

namespace nutrition {

// The food library window "选择食物原料": categories in a tree, foods found by
// name or pinyin initials and sorted by a nutrient, in a grid that keeps
// the common-use flags (management mode, bShowCY) or picks one food into the
// meal grid (picking mode). Both modes add, update and delete foods.
class frmSelOnlyFood : public QDialog {
    Q_OBJECT
public:
    explicit frmSelOnlyFood(QWidget* parent = nullptr);
    ~frmSelOnlyFood() override;

    // Set before the window is shown.
    bool bShowCY = false;
    QString comeFrom;
    // Receives the picked food (name and id) of "选用".
    std::function<void(const QString& name, int id)> onPick;

    // Builds the tree, the sort box and the empty grid for the mode set;
    // runs once, when the window is first shown.
    void formLoad();
    // Lists the foods of the current filter in the current order.
    void loadGrid();

    void treeSort_NodeClick(QTreeWidgetItem* node);
    void txtSearchFood_Change();
    void cmbOrder_Click();
    void gridFood_Click(int row);
    // A double-click on a food row picks it (one on a title sorts the
    // listed rows: the grid's own sort).
    void gridFood_DblClick(int row);
    void cmdOk_Click();
    void cmdEdit_Click();
    void cmdDel_Click();
    void cmdAdd_Click();

    QLabel* labSearchFood;
    QLabel* Label3;
    QLineEdit* txtSearchFood;
    QLabel* labSelectFood;
    QLabel* labInfo0;
    QLineEdit* txtSelectFood;
    // txtSelectFood's tag: the id of the food last clicked, "" for none.
    QString txtSelectFoodTag;
    QPushButton* cmdOk;
    QGroupBox* frameSW;
    QLabel* Label1;
    QLabel* Label2;
    QComboBox* cmbOrder;
    QLabel* Label4;
    QPushButton* cmdAdd;
    QPushButton* cmdEdit;
    QPushButton* cmdDel;
    QLabel* Label5;
    QLabel* labInfo1;
    QTreeWidget* treeSort;
    // The pictures of the tree's nodes (every node shows the first).
    QList<QIcon> imgListTree;
    platform::Grid* gridFood;

    QStringList foodHZArr;
    QStringList foodFieldArr;
    QString sCountSql;
    QString sListSql;
    // The bound values of the filter's two statements.
    platform::Params sqlParams;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildTree();
    // The category pane as wide as its names need with every group open,
    // the grid beside it.
    void fitTreePane();
    // The frame, the tree and the grid to the window's size.
    void layOutPanes();
    void setFilter(const QString& countSql, const QString& listSql, const platform::Params& params);
    bool changedTextsFit() const;
    bool updateRow(int row);
    bool loaded_ = false;
    bool listing_ = false;
    // Per data row, the columns the user changed since the row was listed.
    QVector<QSet<int>> changed_;
};

// The food library window in management mode, modeless; an open one is
// brought to the front instead of a second one.
void openFoodLibrary(QWidget* parent);
// The food library window in picking mode, modal; onPick receives the
// chosen food. While the management window is open no second window opens:
// it is brought to the front with a message, so that unsaved ticks are not
// lost.
void pickFood(QWidget* parent, std::function<void(const QString& name, int id)> onPick);

}  // namespace nutrition
