#pragma once
#include <QDate>
#include <QDialog>
#include <QString>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace platform {
class AppError;
class Grid;
}

namespace common {

// The row the user chose, as the picker's grid shows it.
struct PickedChild {
    QString sNo;
    QString sName;
    QString sex;       // "男", "女" or "未知"
    QDate birthday;    // invalid when the row has none
    QString sTel;
    QString school;    // sCMB2, where the opener lists it (listsSchoolAndAddress)
    QString address;   // sAddr, likewise
    QString id;        // the register row's id, as the list holds it
};

// The window that opened the picker: it writes the chosen child into its own
// controls, in its own order, and says what "清空" does. Each program's
// windows implement it; the picker knows none of them.
class ChildPickerOpener {
public:
    virtual ~ChildPickerOpener() = default;
    // "选定": the chosen child, handed over whatever sComeFrom holds.
    virtual void takeChild(const PickedChild& child) = 0;
    // "清空": runs before the picker closes; nothing by default.
    virtual void clearChild() {}
    // The picker offers "创建儿童", which registers a child and lists it.
    virtual bool offersRegistration() const { return false; }
    // The picker shows the card reader's button beside the number box.
    virtual bool offersCardReader() const { return true; }
    // The picker lists each child's kindergarten ("学校") and address
    // ("地址") too, in a wider window with narrower columns.
    virtual bool listsSchoolAndAddress() const { return false; }
    // A search that failed, reported as the opener's program reports its
    // errors; by default the shared error window.
    virtual void reportSearchError(const platform::AppError& e);
};

// The child picker: finds registered children by card number and name and
// hands the chosen one to its opener. Enter in the number box searches, as
// 检索 does: a card reader ends the number it types with Enter.
class frmSelUser : public QDialog {
    Q_OBJECT
public:
    explicit frmSelUser(ChildPickerOpener* opener = nullptr, QWidget* parent = nullptr);

    // The opener's tag ("frmSJ", "frmUserEdit", "frmhk_seloldno"); emptied
    // when a child is chosen and on "关闭".
    static inline QString sComeFrom;

    QGroupBox* frameSearch;
    QLineEdit* txtNo;
    QToolButton* cmdSKOldNo;
    QLineEdit* txtName;
    QPushButton* cmdSearch;
    QPushButton* cmdOK;
    QPushButton* cmdClear;
    QPushButton* cmdCancel;
    QPushButton* cmdAdd;  // "创建儿童", shown when the opener offers it
    platform::Grid* gridChild;

    void Form_Load();
    void cmdSearch_Click();
    // Searches as "检索" does with the boxes as they are (after a registration).
    void searchET() { cmdSearch_Click(); }
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdClear_Click();
    void cmdAdd_Click();

private:
    bool eventFilter(QObject* watched, QEvent* e) override;
    int idColumn() const;

    ChildPickerOpener* opener_;
    bool schoolAndAddress_;
};

// Sets the tag, then shows the picker modally over parent for the opener.
void showChildPicker(const QString& comeFrom, ChildPickerOpener& opener, QWidget* parent = nullptr);

}  // namespace common
