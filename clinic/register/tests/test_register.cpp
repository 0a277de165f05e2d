/*
 * Drives the child registration window (frmUser) and the child picker (frmSelUser) through their
 * own widgets, then checks the database rows, the photo folder and the messages shown. The
 * Register fixture supplies the helpers that seed and read childsjtab, and Picker builds on it
 * with a fixed set of children. List rows and saved defaults have to exist before a window is
 * constructed, because it reads them while it is built. A ScriptedResponder collects the messages
 * and supplies the answers to dialogs, so file names and dialog callbacks are queued on it before
 * the click or call that uses them.
 */
#include "clinic/core/mdiFrmMain.h"
#include "clinic/core/modMain.h"
#include "clinic/core/state.h"
#include "common/childregister.h"
#include "clinic/register/register.h"
#include "common/frmUser.h"
#include "clinic/register/tests/registerfixture.h"
#include "platform/grid/grid.h"
#include "platform/settings/settings.h"
#include "testsupport/responder.h"

#include <tuple>
#include "testsupport/windowkeys.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using common::frmSelUser;
using common::frmUser;

// The message of a successful save. Tests compare it with the responder's whole list, so a match
// also shows that no second message came up.
const QString kSaved = QStringLiteral("新增成功！可以到“散居儿童体检”里为其添加体检数据。");

// Fixture for the registration window. Its helpers go straight to the database and the photo
// folder, so what a save did is checked without trusting the window's own display.
class Register : public registertest::ChildRegisterTest {
protected:
    // A fatal assertion returns from the function it stands in and no further, so a failure in the
    // base SetUp has to be caught here, or this one would carry on without its database.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ChildRegisterTest::SetUp());
        ASSERT_TRUE(files.isValid());
    }
    // The column name is joined into the SQL because a name cannot be a bound parameter, so pass a
    // literal. The card number is bound, which lets a number containing quotes be looked up
    // unchanged.
    QString row(const QString& column, const QString& no) {
        return scalar("SELECT " + column + " FROM childsjtab WHERE sNo = ?", {no});
    }
    // Counts whatever the card number is, so it also notices a refused child that was stored under
    // some other number.
    int children() { return scalar("SELECT COUNT(*) FROM childsjtab").toInt(); }
    // A child typed into the window: card number, name and birthday.
    static void fill(common::frmUser& w, const QString& no, const QString& name, QDate born = QDate(2009, 3, 20)) {
        // setText and setDate replace what the widgets held, so one window can be filled again for
        // the next attempt while its other fields stay as they were.
        w.txtNo->setText(no);
        w.txtName->setText(name);
        w.dtBirthday->setDate(born);
    }
    // Writes a picture into the temporary folder and returns its path. The check is EXPECT because
    // a fatal ASSERT can't be used in a function that returns a value.
    QString picture(const QString& name) {
        const QString path = registertest::writePicture(files, name);
        EXPECT_FALSE(path.isEmpty());
        return path;
    }
    // A folder that does not exist gives an empty list, so this also works before any photo has
    // been saved.
    QStringList storedPhotos() { return QDir(common::photoFolder()).entryList(QDir::Files); }
    // Inserts a row without going through the window, so tests can have children it would not
    // produce, such as one with sex code 7. An empty birthday is bound as NULL, not as an empty
    // string.
    void addChild(const QString& no, const QString& name, const QString& born, int sex = 1, const QString& tel = {}) {
        exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sTel) VALUES (?, ?, ?, ?, ?)",
             {no, name, sex, born.isEmpty() ? QVariant() : QVariant(born), tel});
    }
    // Holds the source pictures, apart from the photo folder, and is deleted with its contents
    // when the fixture goes.
    QTemporaryDir files;
};

// Lists belong to a key, not to a combo: key 3 fills combos 3 and 5, key 4 fills combo 6 and key
// 13 fills combos 13 to 16, while combo 2 takes its entries from schooltab.
TEST_F(Register, LoadFillsCombosFromListsAndDefaults) {
    // B is inserted before A but has the higher id (5 against 4), so finding A first proves the
    // order is by id. The key 17 row must not turn up in any of the lists counted below.
    exec("INSERT INTO datatab (id, indexkey, sParamName, sParamVaue) VALUES "
         "(5,1,'血型','B'),(4,1,'血型','A'),(10,3,'文化程度','大学'),(11,4,'职业','工人'),"
         "(20,13,'喂养','母乳'),(21,13,'喂养','混合'),(30,17,'x','无处')");
    // By id the order would be b园, a园. Finding a园 first, with 2 as its data, shows that the sort
    // is by name and that each entry carries its own id.
    exec("INSERT INTO schooltab (id, sName, sCode) VALUES (1,'b园','b'),(2,'a园','a')");
    // Defaults are stored under the list's key, so one setting serves every combo sharing that
    // list: indexkey3 shows in combos 3 and 5, indexkey13 in 13 to 16.
    platform::settings::save("tolvan", "mcv", "indexkey1", "B");
    platform::settings::save("tolvan", "mcv", "indexkey3", "硕士");  // not an entry: shown anyway
    platform::settings::save("tolvan", "mcv", "indexkey13", "混合");
    common::frmUser w(clinic::childFormVariant());
    EXPECT_EQ(w.windowTitle(), "儿童建档");
    ASSERT_EQ(w.cmbSex->count(), 2);
    EXPECT_EQ(w.cmbSex->itemText(0), "男");
    EXPECT_EQ(w.cmbSex->itemText(1), "女");
    // filled, but nothing chosen yet
    EXPECT_EQ(w.cmbSex->currentIndex(), -1);
    EXPECT_EQ(w.cmbSex->currentText(), "");
    ASSERT_EQ(w.cmb(1)->count(), 2);
    EXPECT_EQ(w.cmb(1)->itemText(0), "A");  // by id
    EXPECT_EQ(w.cmb(1)->itemData(0).toInt(), 4);
    EXPECT_EQ(w.cmb(1)->currentText(), "B");
    // The count stays 1 although the text shown is 硕士: a default that is not in the list is
    // displayed without being added to it.
    for (int n : {3, 5}) {
        ASSERT_EQ(w.cmb(n)->count(), 1) << n;
        EXPECT_EQ(w.cmb(n)->itemText(0), "大学");
        EXPECT_EQ(w.cmb(n)->currentText(), "硕士");
    }
    EXPECT_EQ(w.cmb(6)->itemText(0), "工人");
    for (int n = 13; n <= 16; ++n) {
        ASSERT_EQ(w.cmb(n)->count(), 2) << n;
        EXPECT_EQ(w.cmb(n)->currentText(), "混合") << n;
    }
    ASSERT_EQ(w.cmb(2)->count(), 2);
    EXPECT_EQ(w.cmb(2)->itemText(0), "a园");  // by name
    EXPECT_EQ(w.cmb(2)->itemData(0).toInt(), 2);
    // A combo with no saved default opens blank and does not fall back on a first entry.
    EXPECT_EQ(w.cmb(7)->currentText(), "");
    EXPECT_EQ(w.dtCreateDate->date(), QDate::currentDate());
    EXPECT_EQ(w.txtPhoto->text(), "");
    EXPECT_EQ(w.cmdSelect(1)->toolTip(), "管理血型");
    EXPECT_EQ(w.cmdSelect(2)->toolTip(), "管理托幼机构");
    EXPECT_EQ(w.cmdSelect(16)->toolTip(), "管理喂养情况");
    EXPECT_EQ(w.cmdOK->text(), "保  存");
}

// Gives each control its own value, so two columns swapped in the save would show up as a
// mismatch.
TEST_F(Register, SaveStoresEveryControl) {
    testsupport::ScriptedResponder r;
    common::frmUser w(clinic::childFormVariant());
    // Card number and name lose their inner blanks as well as the outer ones: " 小 明 " is stored as
    // 小明. The leap day checks that the date passes through intact.
    fill(w, " 2009 030001 ", " 小 明 ", QDate(2008, 2, 29));
    w.cmbSex->setEditText("男");
    w.dtCreateDate->setDate(QDate(2009, 3, 20));
    QList<QLineEdit*> texts{w.txtTel, w.txtAddr, w.txtFather, w.txtFMP, w.txtMonth, w.txtMMP};
    QStringList cols{"sTel", "sAddr", "sFather", "sFMP", "sMonth", "sMMP"};
    for (int i = 0; i < texts.size(); ++i)
        texts[i]->setText(QString(" v%1 ").arg(i));  // kept as typed, blanks included
    // The numbers in their stored spelling: blanks trimmed, full-width digits as ASCII.
    const std::pair<QLineEdit*, const char*> numbers[] = {
        {w.txtFAge, "sFAge"}, {w.txtFHeight, "sFHeight"}, {w.txtMAge, "sMAge"}, {w.txtMHeight, "sMHeight"},
        {w.txtTC, "sTC"},     {w.txtCC, "sCC"},           {w.txtYZ, "sYZ"},     {w.txtYT, "sYT"},
        {w.txtWeight, "sWeight"}, {w.txtHeight, "sHeight"}};
    // Gives 20 to 29 with each 2 in full width. For i = 2 the box holds " ２２ " and the column must
    // read 22; for i = 0 the entry mixes a full-width 2 with an ASCII 0.
    for (int i = 0; i < int(std::size(numbers)); ++i)
        numbers[i].first->setText(QString(" %1 ").arg(i + 20).replace("2", "２"));
    // None of these texts is a list entry, so this also shows that the combos accept and store
    // free text.
    for (int n = 1; n <= 16; ++n)
        w.cmb(n)->setEditText(QString("c%1").arg(n));
    w.cmdOK->click();
    EXPECT_EQ(r.texts(), QStringList{kSaved});
    EXPECT_EQ(w.result(), QDialog::Accepted);
    const QString no = "2009030001";
    EXPECT_EQ(row("sName", no), "小明");
    EXPECT_EQ(row("iSex", no), "1");
    EXPECT_EQ(row("dBirthday", no), "2008-02-29");
    EXPECT_EQ(row("dCreateDate", no), "2009-03-20");
    EXPECT_EQ(row("sPic", no), "");
    for (int i = 0; i < cols.size(); ++i)
        EXPECT_EQ(row(cols[i], no), QString(" v%1 ").arg(i)) << cols[i].toStdString();
    for (int i = 0; i < int(std::size(numbers)); ++i)
        EXPECT_EQ(row(numbers[i].second, no), QString::number(i + 20)) << numbers[i].second;
    for (int n = 1; n <= 16; ++n)
        EXPECT_EQ(row(QString("sCMB%1").arg(n), no), QString("c%1").arg(n));
}

// The family's and the birth's numbers are typed as numbers, by keys: a slip
// is refused with its reason, the box goes back to what it held, and a save
// clicked straight from it stops; the parents' heights, which the check-up
// report reads as numbers, are never stored as another number.
TEST_F(Register, TheFamilysAndTheBirthsNumbersAreTakenAsTheNumbersTyped) {
    testsupport::ScriptedResponder r;
    common::frmUser w(clinic::childFormVariant());
    // A hidden widget can't take the focus, and these cases depend on it moving from the box to
    // the button as it would for a user.
    w.show();
    // The tail of a message. The expected text is put together below as an opening quote, the
    // entry as typed, then this.
    const QString notANumber = "”不是一个数字，没有填入。请只用数字和小数点“.”。";
    const QString notAWhole = "”不是整数，没有填入。这里只能填一个整数。";
    // One entry typed into one box. The field told is compared for refused entries alone; an
    // accepted one must give the saved message.
    struct Case {
        QLineEdit* box;
        const char* column;
        const char* typed;
        const char* stored;  // nullptr: refused
        QString told;
    };
    const Case cases[] = {
        {w.txtFHeight, "sFHeight", "175.5", "175.5", {}},
        {w.txtFHeight, "sFHeight", "１７５．５", "175.5", {}},
        {w.txtFHeight, "sFHeight", "175,5", nullptr, notANumber},
        {w.txtMHeight, "sMHeight", "160cm", nullptr, notANumber},
        {w.txtWeight, "sWeight", "3,2", nullptr, notANumber},
        {w.txtWeight, "sWeight", "3.2", "3.2", {}},
        {w.txtFAge, "sFAge", "28.5", nullptr, "”不是整数，没有填入。这里只能填一个整数。"},
        {w.txtYZ, "sYZ", "39", "39", {}},
        {w.txtTC, "sTC", "1,2", nullptr, notAWhole},
        // One spelling is stored, a "+" and a pasted line end taken.
        {w.txtFHeight, "sFHeight", "0175.50", "175.50", {}},
        {w.txtWeight, "sWeight", ".5", "0.5", {}},
        {w.txtHeight, "sHeight", "092.5", "92.5", {}},
        {w.txtWeight, "sWeight", "5.", "5", {}},
        {w.txtYZ, "sYZ", "+39", "39", {}},
    };
    // Each of the ten boxes, with a number larger than a whole one is read
    // as and one longer than its column (20 characters): refused whole, none
    // cut to what fits.
    const QString longNumber(300, u'9');
    // The cases keep a bare pointer into this string, so it has to outlive the loop below and must
    // not be changed.
    const std::string longText = longNumber.toStdString();
    const QString tooLong = "”太长，没有填入。这里最多填20个字符。";
    // Copied into a growable list so that the limit cases for each box can be added to the
    // hand-written ones.
    QList<Case> all(std::begin(cases), std::end(cases));
    // The flag marks the boxes that take whole numbers; those get one more case, for a value too
    // large.
    const std::tuple<QLineEdit*, const char*, bool> boxes[] = {
        {w.txtFAge, "sFAge", true},       {w.txtFHeight, "sFHeight", false}, {w.txtMAge, "sMAge", true},
        {w.txtMHeight, "sMHeight", false}, {w.txtTC, "sTC", true},          {w.txtCC, "sCC", true},
        {w.txtYZ, "sYZ", true},           {w.txtYT, "sYT", true},            {w.txtWeight, "sWeight", false},
        {w.txtHeight, "sHeight", false},
    };
    for (const auto& [box, column, whole] : boxes) {
        all.append({box, column, longText.c_str(), nullptr, tooLong});
        // Thirteen digits fit the 20-character column but exceed 2147483647, so this reaches the
        // value limit and not the length limit.
        if (whole)
            all.append({box, column, "1234567890123", nullptr, "”太大了，没有填入。这里最多填2147483647。"});
        // With 21 digits the entry breaks both limits in a whole-number box, and the length
        // message is the one expected.
        all.append({box, column, "123456789012345678901", nullptr, tooLong});
    }
    int n = 0;
    for (const Case& c : all) {
        SCOPED_TRACE(c.typed);
        r.messages.clear();
        // All cases share one birthday, so both the number and the name must be new each time: N1
        // with 名1, N2 with 名2. Otherwise a save would be stopped as a duplicate.
        const QString no = QString("N%1").arg(++n);
        fill(w, no, QString("名%1").arg(n), QDate(2020, 1, 2));
        // Emptied first, so a refused entry has an empty box to go back to; that is what the last
        // check of the refused branch relies on.
        c.box->clear();
        testsupport::typeInto(c.box, QString::fromUtf8(c.typed));
        testsupport::clickOn(w.cmdOK);
        // Lets events still queued by the click run before the messages and the row are looked at.
        QTest::qWait(20);
        if (c.stored) {
            EXPECT_EQ(r.texts(), QStringList{kSaved});
            EXPECT_EQ(row(c.column, no), QString(c.stored));
        } else {
            EXPECT_EQ(r.texts(), QStringList{"“" + QString::fromUtf8(c.typed) + c.told});
            EXPECT_EQ(count("SELECT COUNT(*) FROM childsjtab WHERE sNo = ?", {no}), 0);
            EXPECT_EQ(c.box->text(), "");
        }
        // A successful save accepts the dialog, which hides it. Resetting the result and showing
        // it again makes the same window ready for the next case.
        w.setResult(0);
        w.show();
    }
}

// Code 1 is stored for exactly 男. Other text, even 男 followed by a blank, gives 0, and so does a
// sex that was not chosen.
TEST_F(Register, SexCodeAndEmptyFields) {
    // A sex of nullptr is left as the window opens.
    struct Case { QString no, name; const char* sex; QString message; int isex; };
    const QString empty = "编(卡)号或姓名不得为空！";
    // An isex of -1 marks a case that must be refused. The two refused ones hold nothing but
    // blanks in the number or the name, the name's including a full-width blank.
    const QList<Case> cases{{"1", "a", "女", kSaved, 0},   {"2", "b", "", kSaved, 0},
                            {"3", "c", "男 ", kSaved, 0},  {"4", "d", "男", kSaved, 1},
                            {"6", "f", nullptr, kSaved, 0},
                            {"   ", "e", "男", empty, -1}, {"5", " 　 ", "男", empty, -1}};
    for (const auto& c : cases) {
        testsupport::ScriptedResponder r;
        common::frmUser w(clinic::childFormVariant());
        // Each case gets its own birthday: number 1 gives 2 January, 6 gives 7 January, and the
        // blank number gives 9 January.
        fill(w, c.no, c.name, QDate(2009, 1, c.no.trimmed().isEmpty() ? 9 : 1 + c.no.trimmed().toInt()));
        if (c.sex)
            w.cmbSex->setEditText(QString::fromUtf8(c.sex));
        w.cmdOK->click();
        EXPECT_EQ(r.texts(), QStringList{c.message}) << c.no.toStdString();
        if (c.isex >= 0)
            EXPECT_EQ(row("iSex", c.no), QString::number(c.isex));
        else
            EXPECT_EQ(w.result(), 0);
    }
    // Five of the seven cases are saved; the two with a blank number or name leave no row.
    EXPECT_EQ(children(), 5);
}

// Covers two separate duplicate checks: one on the card number alone, one on name and birthday
// together.
TEST_F(Register, DuplicatesAreRefusedWithTheRegisteredChild) {
    addChild("2009030001", "张三", "2009-03-05");
    testsupport::ScriptedResponder r;
    common::frmUser w(clinic::childFormVariant());
    w.txtAddr->setText("kept");
    // The number is taken but name and birthday are new, so just the number check can refuse this
    // one.
    fill(w, "2009030001", "李四", QDate(2010, 1, 1));
    w.cmdOK->click();
    // Now the number is free while name and birthday match the stored child, which brings up the
    // other message. Both messages write the date unpadded, 2009-3-5 for 2009-03-05.
    fill(w, "2009030002", "张三", QDate(2009, 3, 5));
    w.cmdOK->click();
    EXPECT_EQ(r.texts(), (QStringList{"此编(卡)号已经分配，请换一个！分配给了“张三”(生日2009-3-5)。",
                                      "儿童“张三”(生日2009-3-5)已经存在，与你现在添加的这个应为同一人，无需重复添加。"}));
    EXPECT_EQ(children(), 1);
    EXPECT_EQ(w.txtAddr->text(), "kept");  // the window keeps what was typed
    // same name with another birthday, and same birthday with another name
    fill(w, "2009030002", "张三", QDate(2009, 3, 6));
    w.cmdOK->click();
    common::frmUser w2(clinic::childFormVariant());
    fill(w2, "2009030003", "王五", QDate(2009, 3, 5));
    w2.cmdOK->click();
    // The seeded child plus two saves: a match on name alone or on birthday alone does not count
    // as the same child.
    EXPECT_EQ(children(), 3);
    EXPECT_EQ(r.texts().mid(2), (QStringList{kSaved, kSaved}));
}

// A generated number is the year and month followed by four digits, one above the highest already
// used in that month, and 0001 when there is none.
TEST_F(Register, CardNumberGenerator) {
    const QDate march(2009, 3, 20);
    EXPECT_EQ(common::nextCardNo(march), "2009030001");
    // other months and both excluded ends do not count
    for (const char* no : {"2009020099", "2009040001", "2009030000", "2009039999", "1200903", "abc"})
        addChild(no, no, "");
    EXPECT_EQ(common::nextCardNo(march), "2009030001");
    addChild("2009030041", "x", "");
    // Inserted last but lower than 41, so the expected 42 shows that the highest number counts,
    // not the newest row, and that gaps are not filled.
    addChild("2009030007", "y", "");
    EXPECT_EQ(common::nextCardNo(march), "2009030042");
    addChild("2009039998", "z", "");
    EXPECT_EQ(common::nextCardNo(march), "2009039999");
    // the button uses the current month
    exec("DELETE FROM childsjtab");
    common::frmUser w(clinic::childFormVariant());
    w.cmdAutoNo->click();
    EXPECT_EQ(w.txtNo->text(), QDate::currentDate().toString("yyyyMM") + "0001");
}

// Choosing a picture puts its source path in the window and shows it; the stored copy and its
// generated name are checked after the save.
TEST_F(Register, PhotoFromAFileIsCopiedUnderANewName) {
    testsupport::ScriptedResponder r;
    const QString src = picture("face.PNG");
    r.fileNameValue(src);
    common::frmUser w(clinic::childFormVariant());
    fill(w, "1", "a");
    w.cmdPhotocSel->click();
    EXPECT_EQ(w.txtPhoto->text(), src);
    EXPECT_FALSE(w.imgPhoto->pixmap().isNull());
    // The main window's dialog: any name, the picture filter preselected.
    using Choice = QString (*)(const QString&, const QString&);
    // target() gives null unless the stored callable has exactly this pointer type, so the alias
    // has to match selectFile's signature, and wrapping the function in a lambda would fail the
    // next line.
    const Choice* choice = clinic::childFormVariant().selectFile.target<Choice>();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(*choice, &clinic::mdiFrmMain::selectFile);
    ASSERT_EQ(r.fileRequests.size(), 1);
    EXPECT_EQ(r.fileRequests[0].kind, platform::ui::FileKind::AnyName);
    EXPECT_TRUE(r.fileRequests[0].filter.startsWith("所有文件 (*.*);;图片 (*.jpg *.gif"));
    w.cmdOK->click();
    EXPECT_EQ(r.texts(), QStringList{kSaved});
    // The column holds the bare file name, without a folder, and the extension keeps the case it
    // had in the source.
    const QString pic = row("sPic", "1");
    EXPECT_TRUE(pic.endsWith(".PNG")) << pic.toStdString();
    EXPECT_FALSE(pic.contains('/'));
    EXPECT_EQ(storedPhotos(), QStringList{pic});
    // The folder path ends in a slash, so the name can simply be appended.
    QFile a(src), b(common::photoFolder() + pic);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Compares the bytes, so a picture that was decoded and written again would fail even if it
    // looked the same.
    EXPECT_EQ(a.readAll(), b.readAll());
}

TEST_F(Register, ClearedOrCancelledPhotoStoresNothing) {
    testsupport::ScriptedResponder r;
    // One file name is queued for two clicks on the select button; the second click finds none
    // left and acts as a cancelled dialog.
    r.fileNameValue(picture("p.png"));
    common::frmUser w(clinic::childFormVariant());
    fill(w, "1", "a");
    w.cmdPhotocSel->click();
    w.cmdClearPhoto->click();
    // The text "no" marks a picture that was cleared, unlike the empty text of a new window. The
    // save must turn it into an empty sPic and not take it for a file name.
    EXPECT_EQ(w.txtPhoto->text(), "no");
    EXPECT_TRUE(w.imgPhoto->pixmap().isNull());
    w.cmdPhotocSel->click();  // dialog cancelled: nothing changes
    EXPECT_EQ(w.txtPhoto->text(), "no");
    w.cmdOK->click();
    EXPECT_EQ(row("sPic", "1"), "");
    EXPECT_TRUE(storedPhotos().isEmpty());
}

TEST_F(Register, NonPictureIsRefusedAndNotCopied) {
    testsupport::ScriptedResponder r;
    const QString good = picture("good.png");
    // The name has a picture's extension, so the refusal has to come from the content.
    const QString bad = files.filePath("notes.jpg");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    // Answers are handed out in the order queued: the good picture first, then the bad one.
    r.fileNameValue(good);
    r.fileNameValue(bad);
    common::frmUser w(clinic::childFormVariant());
    fill(w, "1", "a");
    w.cmdPhotocSel->click();
    w.cmdPhotocSel->click();
    EXPECT_EQ(r.texts(), QStringList{"请正确选择图片！"});
    EXPECT_FALSE(w.imgPhoto->pixmap().isNull());  // the earlier picture stays shown
    // The path box already holds the refused file while the earlier picture is still displayed.
    // The save therefore has to test the file again, which is where the second message comes from.
    EXPECT_EQ(w.txtPhoto->text(), bad);
    w.cmdOK->click();
    EXPECT_EQ(r.texts(), (QStringList{"请正确选择图片！", "请正确选择图片！"}));
    EXPECT_EQ(children(), 0);
    EXPECT_TRUE(storedPhotos().isEmpty());
    EXPECT_NE(w.result(), QDialog::Accepted);
}

TEST_F(Register, GeneratedPhotoNamesNeverCollide) {
    // The test writes into this folder itself, before any save could have created it.
    QDir().mkpath(common::photoFolder());
    // A fixed time gives each name the same beginning, 20090320090507003 (date, time,
    // milliseconds), so the names can differ only in what follows it.
    const QDateTime now(QDate(2009, 3, 20), QTime(9, 5, 7, 3));
    QSet<QString> seen;
    // More names in one millisecond than there are random numbers.
    for (int i = 0; i < 150; ++i) {
        const QString name = common::newPhotoFileName("/x/y.z/pic.jpg", now);
        ASSERT_FALSE(seen.contains(name)) << name.toStdString();
        ASSERT_FALSE(QFile::exists(common::photoFolder() + name));
        EXPECT_TRUE(name.startsWith("20090320090507003")) << name.toStdString();
        EXPECT_TRUE(name.endsWith(".jpg"));
        // Each name is recorded and an empty file is created under it before the next is asked
        // for, so the generator meets a folder in which all its earlier names are taken.
        seen.insert(name);
        QFile f(common::photoFolder() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A file already there under a generated name is never replaced by a save.
    testsupport::ScriptedResponder r;
    const QString src = picture("new.png");
    // Append mode does not truncate and creates a file that is missing, so all 150 exist with size
    // 0 before the save. A size other than 0 afterwards would mean one was overwritten.
    for (const QString& name : seen)
        QFile(common::photoFolder() + name).open(QIODevice::WriteOnly | QIODevice::Append);
    r.fileNameValue(src);
    common::frmUser w(clinic::childFormVariant());
    fill(w, "1", "a");
    w.cmdPhotocSel->click();
    w.cmdOK->click();
    EXPECT_FALSE(seen.contains(row("sPic", "1")));
    // The 150 empty files plus the one photo just saved.
    EXPECT_EQ(storedPhotos().size(), 151);
    for (const QString& name : seen)
        EXPECT_EQ(QFileInfo(common::photoFolder() + name).size(), 0);
}

// The extension is what follows the last dot of the last path part. One unsuitable character drops
// it whole: "j;pg" gives nothing, not "jpg".
TEST_F(Register, ExtensionComesFromTheFileNameOnly) {
    const QList<std::pair<QString, QString>> cases{
        {"/a/b.JPG", "JPG"}, {"/a.b/photo", ""}, {"/a/b.tar.gz", "gz"}, {"/a/b.j;pg", ""},
        {"/a/b.jpg/..", ""}, {"/a/b.", ""},      {"/a/b.p g", ""},     {"/a/b.喆", ""}};
    for (const auto& [path, ext] : cases)
        EXPECT_EQ(common::safeExtension(path), ext) << path.toStdString();
    // Without an extension the name gets no trailing dot, and the dot in the folder name is not
    // picked up.
    EXPECT_FALSE(common::newPhotoFileName("/a.b/photo").contains('.'));
    EXPECT_TRUE(common::photoFolder().endsWith("/server/vanto-data/data/vanto/files/"));
}

TEST_F(Register, UnusualTextIsStoredUnchanged) {
    testsupport::ScriptedResponder r;
    // Mixes quotes, markup, a backslash, rare characters and the SQL wildcards, each of which
    // careless quoting, escaping or encoding would alter.
    const QString name = QStringLiteral("O'Brien\"<b>&amp;喆堃玥\\%_");
    // As long as the columns hold: 200 for the address, 100 for a list text.
    const QString longText = QString(QStringLiteral("很长的地址&<'")).repeated(25);
    common::frmUser w(clinic::childFormVariant());
    fill(w, "2009'03\"<&>", name);
    w.txtAddr->setText(longText);
    w.cmb(12)->setEditText(longText.left(100));
    w.txtFather->setText(QStringLiteral("喆"));
    w.cmdOK->click();
    ASSERT_EQ(r.texts(), QStringList{kSaved});
    const QString no = "2009'03\"<&>";
    EXPECT_EQ(row("sName", no), name);
    EXPECT_EQ(row("sAddr", no), longText);
    EXPECT_EQ(row("sCMB12", no), longText.left(100));
    EXPECT_EQ(row("sFather", no), QStringLiteral("喆"));
    // and read back through the picker
    common::frmSelUser p;
    p.txtName->setText(QStringLiteral("喆堃"));
    p.cmdSearch->click();
    // Row 0 is the heading, so two rows mean a single hit. Column 1 holds the number and column 2
    // the name.
    ASSERT_EQ(p.gridChild->rows(), 2);
    EXPECT_EQ(p.gridChild->cellText(1, 2), name);
    EXPECT_EQ(p.gridChild->cellText(1, 1), no);
}

// The fields take no more than their columns hold, so the server never cuts
// a text, and no key is cut either: a longer entry typed stays in sight and
// is refused whole with its message when the box is left or saved from,
// the box back on what it held and nothing stored; a longer text the
// program put there (a stored text shown whole) stops the save, told.
TEST_F(Register, TextsAreHeldToTheLengthsOfTheirColumns) {
    // The field is a pointer to member because each case builds its own window; the actual box is
    // looked up with w.*c.field.
    struct Case {
        QLineEdit* common::frmUser::*field;
        const char* column;
        int length;
    } cases[] = {
        {&common::frmUser::txtNo, "sNo", 30},
        {&common::frmUser::txtName, "sName", 50},
        {&common::frmUser::txtMMP, "sMMP", 30},
        {&common::frmUser::txtAddr, "sAddr", 200},
    };
    const auto tooLong = [](const QString& text, int length) {
        return "“" + text + "”太长，没有填入。这里最多填" + QString::number(length) + "个字符。";
    };
    int stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // The name is the same in most cases, so number and birthday both move on with the count
        // of stored children to keep the duplicate checks out of the way.
        const QString no = QString::number(2009030001 + stored);
        common::frmUser w(clinic::childFormVariant());
        w.show();
        fill(w, no, "张喆", QDate(2009, 3, 20).addDays(stored));
        QLineEdit* field = w.*c.field;
        field->clear();
        // One character more than the column holds, for example 31 for the card number's 30.
        const QString longer(c.length + 1, QChar(0x5803));
        {
            // Each step has its own responder in its own scope, so its message list starts empty
            // and can be compared as a whole.
            testsupport::ScriptedResponder r;
            testsupport::typeInto(field, longer);
            EXPECT_EQ(field->text(), longer);  // no key cut at the column's length
            testsupport::clickOn(w.cmdOK);
            QTest::qWait(20);
            EXPECT_EQ(r.texts(), QStringList{tooLong(longer, c.length)});
            EXPECT_EQ(field->text(), "");
        }
        EXPECT_EQ(children(), stored);
        {
            // setText sends no keys, so this text does not pass through typing and the save has to
            // measure it itself.
            field->setText(longer);
            testsupport::ScriptedResponder r;
            w.cmdOK->click();
            EXPECT_EQ(r.texts(), QStringList{tooLong(longer, c.length)});
        }
        EXPECT_EQ(children(), stored);

        // Exactly the column's length: 29 characters and a 9 make 30 for the card number. The
        // different last character would expose a text cut by one.
        const QString whole = QString(c.length - 1, QChar(0x5803)) + "9";
        field->setText(whole);
        testsupport::ScriptedResponder r;
        w.cmdOK->click();
        ASSERT_EQ(r.texts(), QStringList{kSaved});
        ++stored;
        // Read through the highest id and not the card number, because in the first case the card
        // number is the very text under test.
        EXPECT_EQ(scalar("SELECT " + QString::fromLatin1(c.column) + " FROM childsjtab ORDER BY id DESC LIMIT 1"),
                  whole);
    }
    // A list text: the combo's own text is held to the column too.
    common::frmUser w(clinic::childFormVariant());
    const platform::ui::EntryRule rule = platform::ui::entryRule(w.cmb(2)->lineEdit());
    ASSERT_TRUE(rule);
    // Both sides of the limit: 100 characters pass, 101 are refused.
    EXPECT_FALSE(rule(QString(100, u'园')).refusal);
    EXPECT_EQ(rule(QString(101, u'园')).refusal, tooLong(QString(101, u'园'), 100));
}

// Opening an editor goes through the window registry by name, so the test registers small handlers
// there. Each notes the request and adds a row, which makes the refill afterwards visible.
TEST_F(Register, ListButtonsOpenTheEditorsAndRefillTheirCombos) {
    exec("INSERT INTO datatab (id, indexkey, sParamName, sParamVaue) VALUES (1,3,'文化程度','大学')");
    QStringList calls;
    clinic::state().windows.add("frmData", [&] {
        // The shared request tells the editor which window asked and for which combo; button 5
        // gives "frmUser:5".
        auto& q = common::childEditorRequest();
        calls << QString("%1:%2").arg(q.dataComeFrom).arg(q.dataFromIndex);
        exec("INSERT INTO datatab (id, indexkey, sParamName, sParamVaue) VALUES (2,3,'文化程度','中学')");
    });
    clinic::state().windows.add("frmSchool", [&] {
        calls << "school:" + common::childEditorRequest().schoolComeFrom;
        exec("INSERT INTO schooltab (sName, sCode) VALUES ('新园','x')");
    });
    common::frmUser w(clinic::childFormVariant());
    // Texts that are not in the list, so a refill that resets the edit text would lose them.
    w.cmb(3)->setEditText("typed");
    w.cmb(5)->setEditText("other");
    w.cmdSelect(5)->click();
    EXPECT_EQ(calls, QStringList{"frmUser:5"});
    // Button 5 was pressed, but combo 3 shows the same list, so both must gain the new entry while
    // each keeps its own typed text.
    for (int n : {3, 5}) {
        ASSERT_EQ(w.cmb(n)->count(), 2) << n;
        EXPECT_EQ(w.cmb(n)->itemText(1), "中学");
        EXPECT_EQ(w.cmb(n)->itemData(1).toInt(), 2);
    }
    EXPECT_EQ(w.cmb(3)->currentText(), "typed");
    EXPECT_EQ(w.cmb(5)->currentText(), "other");
    w.cmdSelect(2)->click();
    EXPECT_EQ(calls.last(), "school:frmUser");
    EXPECT_EQ(w.cmb(2)->findText("新园"), 0);
    // without a registered editor the button does nothing
    clinic::state().windows.clear();
    w.cmdSelect(8)->click();
    EXPECT_EQ(calls.size(), 2);
}

// Adds five children picked for the search rules: two with the same name and different birthdays,
// a number with 200903 in its middle, a sex code other than 0 and 1, a missing birthday, and a
// name containing wildcard characters.
class Picker : public Register {
protected:
    void SetUp() override {
        Register::SetUp();
        addChild("2009030001", "王小", "2008-05-01", 1, "123");
        addChild("1200903", "李大", "2007-01-01", 0);
        addChild("2009030002", "王小", "2006-05-01", 7);
        addChild("2009030100", "无生日", "");
        addChild("77", "50%_x", "2001-01-01");
    }
    // Returns one column from top to bottom. It starts at row 1 because row 0 is the heading, so a
    // search without hits gives an empty list.
    static QStringList column(platform::Grid* g, int c) {
        QStringList out;
        for (int r = 1; r < g->rows(); ++r)
            out << g->cellText(r, c);
        return out;
    }
};

TEST_F(Picker, SearchFiltersAndOrders) {
    common::frmSelUser p;
    EXPECT_EQ(p.windowTitle(), "选择儿童--双击某个儿童也可选中");
    // Just the heading: the picker lists nothing until a search is made.
    EXPECT_EQ(p.gridChild->rows(), 1);
    EXPECT_EQ(p.gridChild->cols(), 7);
    EXPECT_EQ(p.gridChild->cellText(0, 1), "编(卡)号");
    // Column 6 carries the row's id, which choosing a child depends on, and is hidden by its zero
    // width.
    EXPECT_EQ(p.gridChild->columnWidth(6), 0);
    p.cmdSearch->click();
    ASSERT_EQ(p.gridChild->rows(), 6);
    QStringList all = column(p.gridChild, 1);
    EXPECT_EQ(all.indexOf("2009030002") + 1, all.indexOf("2009030001"));  // same name: older first
    // The number is matched from its beginning: 1200903 contains these digits but must not be
    // listed. The name, in contrast, is matched anywhere, as 小 finds 王小.
    p.txtNo->setText("200903");
    p.cmdSearch->click();
    EXPECT_EQ(column(p.gridChild, 1), (QStringList{"2009030100", "2009030002", "2009030001"}));
    // In the order of the rows above the codes are 1, 7 and 1; a code that is neither sex reads as
    // 未知.
    EXPECT_EQ(column(p.gridChild, 3), (QStringList{"男", "未知", "男"}));
    EXPECT_EQ(column(p.gridChild, 4), (QStringList{"", "2006-05-01", "2008-05-01"}));
    p.txtNo->clear();
    p.txtName->setText("小");
    p.cmdSearch->click();
    EXPECT_EQ(column(p.gridChild, 1), (QStringList{"2009030002", "2009030001"}));
    EXPECT_EQ(column(p.gridChild, 5), (QStringList{"", "123"}));
    // wildcard characters are matched as typed
    p.txtName->setText("%_");
    p.cmdSearch->click();
    EXPECT_EQ(column(p.gridChild, 1), QStringList{"77"});
    p.txtName->setText("nobody");
    p.cmdSearch->click();
    EXPECT_EQ(p.gridChild->rows(), 1);
}

TEST_F(Picker, HandsTheChildToTheCheckUpWindow) {
    testsupport::ScriptedResponder r;
    QLineEdit no, name;
    QComboBox sex;
    sex.setEditable(true);
    QDateEdit born(QDate(2000, 1, 1));
    QStringList seenAtNo;
    // Records what the other three fields hold at the moment the number changes. Three entries at
    // the end also mean that the number changed just once.
    QObject::connect(&no, &QLineEdit::textChanged, [&] {
        seenAtNo << name.text() << sex.currentText() << born.date().toString("yyyy-MM-dd");
    });
    // Runs once the picker is open, so it has to be queued before showChildPicker is called.
    r.onDialog([&](QDialog* d) {
        auto* p = static_cast<common::frmSelUser*>(d);
        p->cmdOK->click();  // nothing listed yet
        p->txtNo->setText("2009030002");
        p->cmdSearch->click();
        p->gridChild->setCurrentCell(1, 2);
        // Emits the grid's signal directly, which chooses the row without the OK button.
        emit p->gridChild->doubleClicked(1, 2);
    });
    // The tag is in capitals here and frmSJ elsewhere; the opener must be recognised either way
    // and receive all four values.
    clinic::showChildPicker("FRMSJ", {&no, &name, &sex, &born});
    EXPECT_EQ(r.texts(), QStringList{"您还没有选择一个儿童!"});
    EXPECT_EQ(no.text(), "2009030002");
    EXPECT_EQ(seenAtNo, (QStringList{"王小", "未知", "2006-05-01"}));  // the card number comes last
    EXPECT_EQ(common::frmSelUser::sComeFrom, "");
}

// A card reader types the number and ends it with Enter: Enter in the number
// box, sent to the window, lists what 检索 lists and presses no button, so
// the picker stays open for the nurse to choose; the list follows each new
// number.
TEST_F(Picker, EnterAfterACardNumberSearchesAsTheButtonDoes) {
    testsupport::ScriptedResponder r;
    QLineEdit no, name;
    QComboBox sex;
    sex.setEditable(true);
    QDateEdit born(QDate(2000, 1, 1));
    QStringList listed;
    bool openAfterEnter = false;
    r.onDialog([&](QDialog* d) {
        auto* p = static_cast<common::frmSelUser*>(d);
        // The first entry begins three numbers, the second one, and the last none, which shows
        // that the rows of an earlier search are removed.
        for (const char* typed : {"200903", "2009030002", "9"}) {
            p->txtNo->clear();
            testsupport::typeInto(p->txtNo, QString::fromLatin1(typed));
            // The key goes to the window, where Enter could set off a default button. OK without a
            // chosen row would leave a message, and the check for no messages at the end would
            // catch it.
            QTest::keyClick(testsupport::windowOf(p), Qt::Key_Return);
            listed << column(p->gridChild, 1).join(",");
        }
        // Noted inside the callback, because the picker is gone once showChildPicker has returned.
        openAfterEnter = p->isVisible();
        p->txtNo->clear();
        testsupport::typeInto(p->txtNo, "2009030001");
        // The keypad's Enter is a different key code from Return, so it needs a check of its own.
        QTest::keyClick(testsupport::windowOf(p), Qt::Key_Enter, Qt::KeypadModifier);
        p->gridChild->setCurrentCell(1, 1);
        testsupport::clickOn(p->cmdOK);
    });
    clinic::showChildPicker("frmSJ", {&no, &name, &sex, &born});
    EXPECT_EQ(listed, (QStringList{"2009030100,2009030002,2009030001", "2009030002", ""}));
    EXPECT_TRUE(openAfterEnter);
    EXPECT_EQ(no.text(), "2009030001");
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
}

// The tag decides what is handed back: frmUserEdit receives the card number alone, frmhk_seloldno
// the name and sex as well.
TEST_F(Picker, OtherOpeners) {
    testsupport::ScriptedResponder r;
    QLineEdit no, name;
    QComboBox sex;
    sex.setEditable(true);
    QDateEdit born(QDate(2000, 1, 1));
    // Queues the answer for one picker, so call it before each opener. The number is captured by
    // value because the callback runs after this function has returned.
    auto choose = [&](const QString& cardNo) {
        r.onDialog([cardNo](QDialog* d) {
            auto* p = static_cast<common::frmSelUser*>(d);
            p->txtNo->setText(cardNo);
            p->cmdSearch->click();
            p->gridChild->setCurrentCell(1, 1);
            p->cmdOK->click();
        });
    };
    choose("2009030001");
    clinic::showChildPicker("frmUserEdit", {&no, &name, &sex, &born});
    EXPECT_EQ(no.text(), "2009030001");
    EXPECT_EQ(name.text(), "");  // only the card number
    choose("2009030100");  // no birthday: the date picker keeps its date
    clinic::showChildPicker("frmhk_seloldno", {&no, &name, &sex, &born});
    EXPECT_EQ(no.text(), "2009030100");
    EXPECT_EQ(name.text(), "无生日");
    EXPECT_EQ(sex.currentText(), "男");
    EXPECT_EQ(born.date(), QDate(2000, 1, 1));
    // a row without an id is refused; 关闭 clears the tag, 清空 keeps it
    r.onDialog([](QDialog* d) {
        auto* p = static_cast<common::frmSelUser*>(d);
        p->cmdSearch->click();
        // Blanks the hidden id of a row that otherwise looks complete, so the refusal depends on
        // the id and not on whether a row is selected.
        p->gridChild->setCellText(1, 6, "");
        p->gridChild->setCurrentCell(1, 1);
        p->cmdOK->click();
        // The refused OK left the picker open, so it has to be closed here.
        p->cmdCancel->click();
    });
    clinic::showChildPicker("frmSJ", {&no, &name, &sex, &born});
    EXPECT_EQ(r.texts(), QStringList{"您还没有选择一个儿童!"});
    EXPECT_EQ(common::frmSelUser::sComeFrom, "");
    r.onDialog([](QDialog* d) { static_cast<common::frmSelUser*>(d)->cmdClear->click(); });
    clinic::showChildPicker("frmSJ", {&no, &name, &sex, &born});
    // The tag is a static member, so it can still be read after the picker has gone.
    EXPECT_EQ(common::frmSelUser::sComeFrom, "frmSJ");
    // Still the number from the second opener: neither closing nor clearing wrote to the caller's
    // fields.
    EXPECT_EQ(no.text(), "2009030100");
}

}  // namespace
