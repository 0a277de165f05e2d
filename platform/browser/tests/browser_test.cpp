#include "testsupport/browserwaiters.h"
#include "platform/browser/browser.h"
#include "testsupport/qtprint.h"
#include "testsupport/responder.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <memory>

using namespace browsertest;
using platform::Browser;
using platform::ClickFault;
using platform::FieldPairs;
using platform::PageClick;

namespace {

// One engine view serves all tests: each test loads the pages it needs.
class BrowserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prepareEngineEnvironment();
        dir_ = new QTemporaryDir;
        browser_ = new Browser;
        browser_->resize(900, 700);
        browser_->show();
    }
    static void TearDownTestSuite() {
        delete browser_;
        browser_ = nullptr;
        delete dir_;
        dir_ = nullptr;
    }

    Browser& browser() { return *browser_; }
    QString path(const QString& name) const { return dir_->filePath(name); }
    // Writes body as a page file and loads it.
    void show(const QString& name, const QString& body) {
        writePage(path(name), page(body));
        ASSERT_TRUE(loadPage(browser(), path(name)));
        ASSERT_TRUE(browser().loadSucceeded());
    }
    // A user's click on a bound element, and the click it produced.
    PageClick clickAndWait(const QString& id) {
        ClickRecorder recorder(browser());
        userClick(browser(), id);
        EXPECT_TRUE(recorder.waitForClicks(1));
        return recorder.clicks.value(0);
    }

    static inline Browser* browser_ = nullptr;
    static inline QTemporaryDir* dir_ = nullptr;
};

const QString snapshotBody = QStringLiteral(
    "<form name=f1 id=f1ID action=>\r\n"
    "<input type=hidden name=action ID=actionID value='save'>\r\n"
    "<input name=sName ID=sNameID value='张喆' size=16 maxlength=50>\r\n"
    "<select  name='iSex' ><option value='1'>男</option><option value='2' selected>女</option></select>\r\n"
    "<textarea name=sNote ID=sNoteID rows=6 cols=50>备注</textarea>\r\n"
    "<input type='button' value='提交' name='f1OK' ID=f1OKID>\r\n"
    "</form>\r\n"
    "<form name=f2 id=f2ID><input type=checkbox name=c value=1 checked></form>\r\n"
    "<a href='javascript:noAction();' value='item1=1&sName=喆' id='link1'>链接</a>\r\n"
    "<img id=pic src=''>");

TEST_F(BrowserTest, SnapshotListsElementsInDocumentOrderWithTheirForms) {
    show(QStringLiteral("snapshot.htm"), snapshotBody);
    const platform::PageSnapshot& s = browser().snapshot();
    ASSERT_TRUE(s.loaded);
    EXPECT_EQ(s.title, QStringLiteral("测试"));
    EXPECT_EQ(s.charset, QStringLiteral("GBK"));  // the engine's name for the gb2312 label

    QStringList tags;
    for (const auto& el : s.elements)
        tags << el.tagName;
    EXPECT_EQ(tags, QStringList({"HTML", "HEAD", "META", "TITLE", "BODY", "FORM", "INPUT", "INPUT", "SELECT",
                                 "OPTION", "OPTION", "TEXTAREA", "INPUT", "FORM", "INPUT", "A", "IMG"}));
    EXPECT_FALSE(s.elements[2].inBody);
    EXPECT_FALSE(s.elements[4].inBody);  // the body itself
    EXPECT_TRUE(s.elements[5].inBody);

    ASSERT_EQ(s.forms.size(), 2);
    EXPECT_EQ(s.forms[0].name, QStringLiteral("f1"));
    EXPECT_EQ(s.forms[0].id, QStringLiteral("f1ID"));
    EXPECT_EQ(s.forms[1].id, QStringLiteral("f2ID"));

    const platform::PageElement* name = s.find(QStringLiteral("sNameID"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name, s.find(QStringLiteral("sName")));  // the lookup matches names as well as ids
    EXPECT_EQ(name->type, QStringLiteral("text"));     // no type attribute: a text input
    EXPECT_EQ(name->value, QStringLiteral("张喆"));
    EXPECT_EQ(name->formIndex, 0);
    EXPECT_EQ(name->attribute(QStringLiteral("MAXLENGTH")), QStringLiteral("50"));

    const platform::PageElement* sex = s.find(QStringLiteral("iSex"));
    ASSERT_NE(sex, nullptr);
    EXPECT_EQ(sex->type, QStringLiteral("select-one"));
    EXPECT_EQ(sex->value, QStringLiteral("2"));
    EXPECT_TRUE(s.elements[10].checked);  // the selected option
    EXPECT_EQ(s.find(QStringLiteral("sNote"))->value, QStringLiteral("备注"));
    EXPECT_EQ(s.find(QStringLiteral("f1OKID"))->type, QStringLiteral("button"));
    EXPECT_EQ(s.find(QStringLiteral("actionID"))->type, QStringLiteral("hidden"));
    EXPECT_EQ(s.formElements(0).size(), 5);

    const platform::PageElement* box = s.find(QStringLiteral("c"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->checked);
    EXPECT_EQ(box->formIndex, 1);

    const platform::PageElement* link = s.find(QStringLiteral("link1"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->value, QStringLiteral("item1=1&sName=喆"));
    EXPECT_EQ(link->attribute(QStringLiteral("href")), QStringLiteral("javascript:noAction();"));
    EXPECT_EQ(link->formIndex, -1);

    EXPECT_EQ(s.find(QStringLiteral("nothing")), nullptr);
    EXPECT_TRUE(s.lookup(QString()).isEmpty());
    EXPECT_TRUE(s.bodyText.contains(QStringLiteral("链接")));
}

TEST_F(BrowserTest, BodyHtmlIsTheEnginesSerialisation) {
    // What a host compares when it checks for a body of only "true"/"false".
    // Chromium writes tags in lower case and puts the white space after
    // </html> (the page file's final CR LF) into the body.
    struct Case {
        QByteArray file;
        QString bodyHtml;
    };
    const Case cases[] = {
        {"<html><body>true</body></html>", "true"},
        {"<html><body>true</body></html>\r\n", "true\n"},
        {"<html><body><XMP>false</XMP></body></html>", "<xmp>false</xmp>"},
        {"<html><body> true</body></html>", " true"},
    };
    for (const Case& c : cases) {
        QFile f(path(QStringLiteral("body.htm")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.file);
        f.close();
        ASSERT_TRUE(loadPage(browser(), f.fileName()));
        EXPECT_EQ(browser().snapshot().bodyHtml, c.bodyHtml) << c.file.constData();
    }
}

const QString formBody = QStringLiteral(
    "<form name=f id=fID action=>\r\n"
    "<input type=hidden name=action value='saveX'>\r\n"
    "<input type=hidden name=sOwner value='王喆'>\r\n"
    "<input type=text name=sName id=sNameID value='old'>\r\n"
    "<input type=checkbox name=a id=aID value=1 checked>\r\n"
    "<input type=checkbox name=b id=bID value=2>\r\n"
    "<input type=checkbox name=nv checked>\r\n"
    "<input type=checkbox name=x value=1 checked><input type=checkbox name=x value=2>"
    "<input type=checkbox name=X value=3 checked>\r\n"
    "<input type=hidden name=h value=first><input type=checkbox name=H value=box checked>\r\n"
    "<input type=radio name=r value=r1 checked><input type=radio name=r id=r2ID value=r2>\r\n"
    "<input type=radio name=none value=n1><input type=radio name=none value=n2>\r\n"
    "<select  name='sel' ><option value='s1' selected>一</option><option value='s2'>二</option></select>\r\n"
    "<textarea name=memo>第一行\r\n第二行</textarea>\r\n"
    "<input type='button' value='其他' name='other' ID=otherID>\r\n"
    "<input type=reset name=rs value=R>\r\n"
    "<input type=submit name=sub value=S>\r\n"
    "<input name=noType value=nt>\r\n"
    "<input type=password name=pw value=secret>\r\n"
    "<input type=text value=anon>\r\n"
    "<input type='button' value='提交' name='fOK' ID=fOKID>\r\n"
    "</form>\r\n"
    "<input type='button' value='无表' name='loneOK' ID=loneOKID>\r\n"
    "<a href='javascript:noAction();' value='methodName=listQueryHTML&sName=张喆&nowPage=2' id='listLink'>列表</a>\r\n"
    "<form name=g id=gID><a href='javascript:noAction();' value='action=go' id='formLink'>表内</a>"
    "<input type=text name=inG value=g></form>\r\n"
    "<span id=plain>文字</span>\r\n"
    "<input type='button' value='去' ID=goneID>\r\n"
    "<input type='button' value='重' ID=twinID><input type=hidden name=other2>\r\n"
    "<input type='button' value='计' ID=countedID onclick='window.hits = (window.hits || 0) + 1'>\r\n");

TEST_F(BrowserTest, ButtonClickCarriesItsFormsFieldsAsTheyAreAtClickTime) {
    show(QStringLiteral("form.htm"), formBody);
    ASSERT_TRUE(browser().bindClick(QStringLiteral("fOKID")));
    ASSERT_TRUE(waitIdle(browser()));

    // The user types, ticks, unticks and chooses before clicking.
    runInPage(browser(), QStringLiteral("document.getElementById('sNameID').value = '李喆';"
                                        "document.getElementById('aID').click();"
                                        "document.getElementById('bID').click();"
                                        "document.getElementById('r2ID').click();"
                                        "document.forms.f.sel.value = 's2'; true"));
    const PageClick click = clickAndWait(QStringLiteral("fOKID"));

    EXPECT_EQ(click.id, QStringLiteral("fOKID"));
    EXPECT_EQ(click.tagName, QStringLiteral("INPUT"));
    EXPECT_EQ(click.fault, ClickFault::None);
    EXPECT_TRUE(click.linkValue.isEmpty());
    const FieldPairs expected = {
        {"action", "saveX"},
        {"sOwner", QStringLiteral("王喆")},
        {"sName", QStringLiteral("李喆")},
        {"b", "2"},                // ticked by the user; "a" was unticked
        {"nv", "on"},              // a box without a value attribute
        {"x", "1,3"},              // boxes of one name, ignoring case, joined
        {"h", "first,box"},        // a box appends to an earlier hidden field of its name
        {"r", "r2"},               // the checked radio; the unchecked group gives nothing
        {"sel", "s2"},
        {"memo", QStringLiteral("第一行\n第二行")},
        {"sub", "S"},              // submit is collected; buttons and resets are not
        {"noType", "nt"},
        {"pw", "secret"},
        {"", "anon"},
    };
    EXPECT_EQ(click.fields, expected);

    // The snapshot that came with the click shows the typed text.
    EXPECT_EQ(browser().snapshot().find(QStringLiteral("sNameID"))->value, QStringLiteral("李喆"));
}

// A box's maxlength never cuts what is typed: every key stays in the box
// and the click sends the whole value, for the save that reads it to judge
// by where it is stored. The host reads the page's markup as written.
TEST_F(BrowserTest, ABoxsMaxLengthCutsNoKeyTyped) {
    show(QStringLiteral("limit.htm"),
         QStringLiteral("<form name=f><input type=text name=n ID=nID value='' size=16 maxlength=3>"
                        "<input type=button name=ok ID=okID value='OK'></form>"));
    ASSERT_TRUE(browser().bindClick(QStringLiteral("okID")));
    ASSERT_TRUE(waitIdle(browser()));
    EXPECT_EQ(browser().snapshot().find(QStringLiteral("nID"))->attribute(QStringLiteral("maxlength")), "3");
    ASSERT_EQ(keysInto(browser(), QStringLiteral("n"), QStringLiteral("12,7五")), QStringLiteral("12,7五"));
    const PageClick click = clickAndWait(QStringLiteral("okID"));
    EXPECT_EQ(click.fault, ClickFault::None);
    EXPECT_EQ(click.fields.value(0), (QPair<QString, QString>{"n", QStringLiteral("12,7五")}));
    // A box a page script adds later is freed too.
    runInPage(browser(), QStringLiteral("var e = document.createElement('input'); e.name = 'm'; "
                                        "e.setAttribute('maxlength', '2'); document.forms.f.appendChild(e); true"));
    ASSERT_EQ(keysInto(browser(), QStringLiteral("m"), QStringLiteral("12345")), QStringLiteral("12345"));
}

// A click brings the host's snapshot up to date, whether the user only typed
// (values travel alone) or a page script changed the document meanwhile.
TEST_F(BrowserTest, EachClickBringsTheSnapshotUpToDate) {
    show(QStringLiteral("fresh.htm"), formBody);
    ASSERT_TRUE(browser().bindClick(QStringLiteral("fOKID")));
    ASSERT_TRUE(waitIdle(browser()));
    const int elements = browser().snapshot().elements.size();
    auto checkedOf = [&](const QString& id) { return browser().snapshot().find(id)->checked; };
    auto optionSelected = [&](int n) {
        int seen = 0;
        for (const platform::PageElement& el : browser().snapshot().elements)
            if (el.tagName == QLatin1String("OPTION") && seen++ == n)
                return el.checked;
        return false;
    };

    runInPage(browser(), QStringLiteral("document.getElementById('sNameID').value = '一';"
                                        "document.getElementById('aID').click();"
                                        "document.forms.f.sel.value = 's2'; true"));
    clickAndWait(QStringLiteral("fOKID"));
    EXPECT_EQ(browser().snapshot().find(QStringLiteral("sNameID"))->value, QStringLiteral("一"));
    EXPECT_FALSE(checkedOf(QStringLiteral("aID")));
    EXPECT_FALSE(optionSelected(0));
    EXPECT_TRUE(optionSelected(1));
    EXPECT_EQ(browser().snapshot().elements.size(), elements);

    // Typed again, and the page adds an element and changes an attribute.
    runInPage(browser(), QStringLiteral("document.getElementById('sNameID').value = '二';"
                                        "document.getElementById('bID').click();"
                                        "var s = document.createElement('span'); s.id = 'added';"
                                        "document.body.appendChild(s);"
                                        "document.getElementById('plain').setAttribute('title', 't'); true"));
    clickAndWait(QStringLiteral("fOKID"));
    EXPECT_EQ(browser().snapshot().find(QStringLiteral("sNameID"))->value, QStringLiteral("二"));
    EXPECT_TRUE(checkedOf(QStringLiteral("bID")));
    EXPECT_NE(browser().snapshot().find(QStringLiteral("added")), nullptr);
    EXPECT_EQ(browser().snapshot().find(QStringLiteral("plain"))->attribute(QStringLiteral("title")),
              QStringLiteral("t"));
    EXPECT_EQ(browser().snapshot().elements.size(), elements + 1);

    // A value written by the host and a click right after it.
    ASSERT_TRUE(browser().setElementValue(QStringLiteral("sNameID"), QStringLiteral("三")));
    clickAndWait(QStringLiteral("fOKID"));
    EXPECT_EQ(browser().snapshot().find(QStringLiteral("sNameID"))->value, QStringLiteral("三"));
}

TEST_F(BrowserTest, LinkAndOtherElementClicks) {
    show(QStringLiteral("links.htm"), formBody);
    for (const char* id : {"listLink", "formLink", "plain"})
        ASSERT_TRUE(browser().bindClick(QString::fromLatin1(id)));

    const PageClick list = clickAndWait(QStringLiteral("listLink"));
    EXPECT_EQ(list.tagName, QStringLiteral("A"));
    EXPECT_EQ(list.linkValue, QStringLiteral("methodName=listQueryHTML&sName=张喆&nowPage=2"));
    EXPECT_TRUE(list.fields.isEmpty());

    // A link inside a form gives its own value only, never the form's fields.
    const PageClick inForm = clickAndWait(QStringLiteral("formLink"));
    EXPECT_EQ(inForm.linkValue, QStringLiteral("action=go"));
    EXPECT_TRUE(inForm.fields.isEmpty());

    const PageClick plain = clickAndWait(QStringLiteral("plain"));
    EXPECT_EQ(plain.tagName, QStringLiteral("SPAN"));
    EXPECT_EQ(plain.fault, ClickFault::None);
    EXPECT_TRUE(plain.linkValue.isEmpty());
    EXPECT_TRUE(plain.fields.isEmpty());
}

TEST_F(BrowserTest, ClicksThatCannotBeReadSayWhy) {
    show(QStringLiteral("faults.htm"), formBody);
    for (const char* id : {"loneOKID", "goneID", "twinID"})
        ASSERT_TRUE(browser().bindClick(QString::fromLatin1(id)));
    ASSERT_TRUE(waitIdle(browser()));

    EXPECT_EQ(clickAndWait(QStringLiteral("loneOKID")).fault, ClickFault::NoForm);

    // The page changed after binding: the element left the document, or
    // another element took its id as a name.
    ClickRecorder recorder(browser());
    runInPage(browser(), QStringLiteral("var e = document.getElementById('goneID'); e.remove(); e.click();"
                                        "document.getElementsByName('other2')[0].name = 'twinID';"
                                        "document.getElementById('twinID').click(); true"));
    ASSERT_TRUE(recorder.waitForClicks(2));
    EXPECT_EQ(recorder.clicks[0].fault, ClickFault::NotFound);
    EXPECT_EQ(recorder.clicks[1].fault, ClickFault::Ambiguous);
    EXPECT_TRUE(recorder.clicks[1].fields.isEmpty());
}

TEST_F(BrowserTest, BindingFollowsTheDocumentsLookup) {
    show(QStringLiteral("bind.htm"), formBody);
    EXPECT_FALSE(browser().bindClick(QStringLiteral("nothing")));
    EXPECT_FALSE(browser().bindClick(QString()));
    // An id that another element carries as its name is ambiguous.
    runInPage(browser(), QStringLiteral("document.getElementsByName('other2')[0].name = 'plain'; true"));
    ASSERT_TRUE(browser().refreshSnapshot());
    EXPECT_FALSE(browser().bindClick(QStringLiteral("plain")));

    // Binding replaces the element's own click handler; binding twice still
    // gives one click per user click.
    ASSERT_TRUE(browser().bindClick(QStringLiteral("countedID")));
    ASSERT_TRUE(browser().bindClick(QStringLiteral("countedID")));
    EXPECT_FALSE(browser().snapshot().find(QStringLiteral("countedID"))->hasAttribute(QStringLiteral("onclick")));
    ASSERT_TRUE(browser().bindClick(QStringLiteral("otherID")));
    ASSERT_TRUE(waitIdle(browser()));

    ClickRecorder recorder(browser());
    userClick(browser(), QStringLiteral("fOKID"));  // not bound: no click
    userClick(browser(), QStringLiteral("countedID"));
    userClick(browser(), QStringLiteral("otherID"));
    ASSERT_TRUE(recorder.waitForClicks(2));
    EXPECT_EQ(recorder.clicks[0].id, QStringLiteral("countedID"));
    EXPECT_EQ(recorder.clicks[1].id, QStringLiteral("otherID"));
    EXPECT_EQ(runInPage(browser(), QStringLiteral("String(window.hits)")).toString(), QStringLiteral("undefined"));
    EXPECT_EQ(recorder.clicks.size(), 2);

    // Bindings end with the document.
    show(QStringLiteral("bind.htm"), formBody);
    ASSERT_TRUE(browser().bindClick(QStringLiteral("fOKID")));
    ASSERT_TRUE(waitIdle(browser()));
    ClickRecorder after(browser());
    userClick(browser(), QStringLiteral("otherID"));
    userClick(browser(), QStringLiteral("fOKID"));
    ASSERT_TRUE(after.waitForClicks(1));
    EXPECT_EQ(after.clicks[0].id, QStringLiteral("fOKID"));
    EXPECT_EQ(after.clicks.size(), 1);
}

// Binding many ids in one call binds as one call each would, and stops at
// the first id the document's lookup does not find once.
TEST_F(BrowserTest, BindingSeveralIdsAtOnceStopsAtTheFirstThatCannotBeBound) {
    show(QStringLiteral("bindall.htm"), formBody);
    runInPage(browser(), QStringLiteral("document.getElementsByName('other2')[0].name = 'plain'; true"));
    ASSERT_TRUE(browser().refreshSnapshot());
    EXPECT_EQ(browser().bindClicks({QStringLiteral("countedID"), QStringLiteral("otherID"), QStringLiteral("plain"),
                                    QStringLiteral("fOKID")}),
              2);
    EXPECT_FALSE(browser().snapshot().find(QStringLiteral("countedID"))->hasAttribute(QStringLiteral("onclick")));
    EXPECT_EQ(browser().bindClicks({}), 0);
    ASSERT_TRUE(waitIdle(browser()));

    ClickRecorder recorder(browser());
    userClick(browser(), QStringLiteral("fOKID"));  // after the one that failed: not bound
    userClick(browser(), QStringLiteral("countedID"));
    userClick(browser(), QStringLiteral("otherID"));
    ASSERT_TRUE(recorder.waitForClicks(2));
    EXPECT_EQ(recorder.clicks[0].id, QStringLiteral("countedID"));
    EXPECT_EQ(recorder.clicks[1].id, QStringLiteral("otherID"));
    // The markup's own handler is gone from the page's world too.
    EXPECT_EQ(runInPage(browser(), QStringLiteral("String(window.hits)")).toString(), QStringLiteral("undefined"));
    EXPECT_EQ(recorder.clicks.size(), 2);
}

TEST_F(BrowserTest, PageScriptsCannotReachTheBridge) {
    show(QStringLiteral("isolation.htm"), formBody);
    EXPECT_EQ(runInPage(browser(), QStringLiteral("typeof qt + ',' + typeof window.__vantoBridge + ',' +"
                                                  "typeof QWebChannel"))
                  .toString(),
              QStringLiteral("undefined,undefined,undefined"));
}

TEST_F(BrowserTest, AClickHandlerMayRunANestedLoopWhileThePageGoesOn) {
    show(QStringLiteral("queued.htm"), formBody);
    ASSERT_TRUE(browser().bindClick(QStringLiteral("fOKID")));
    ASSERT_TRUE(waitIdle(browser()));
    // The handler opens a nested loop, as a message box does. Handled inside
    // the channel's callback, the page would stall until the handler returned;
    // dispatched from the event loop, the page keeps answering scripts and
    // sends the next click, which arrives inside that loop as a separate
    // emission (the host drops such clicks).
    const int waitMs = 20000;
    QList<int> depthAtClick;
    int depth = 0;
    const auto c = QObject::connect(&browser(), &Browser::clicked, [&](const PageClick&) {
        depthAtClick << depth;
        if (depthAtClick.size() == 1) {
            ++depth;
            runInPage(browser(), QStringLiteral("document.getElementById('fOKID').click(); true"), waitMs);
            waitUntil([&] { return depthAtClick.size() == 2; }, waitMs);
            --depth;
        }
    });
    userClick(browser(), QStringLiteral("fOKID"));
    EXPECT_TRUE(waitUntil([&] { return depthAtClick.size() == 2 && depth == 0; }));
    QObject::disconnect(c);
    EXPECT_EQ(depthAtClick, QList<int>({0, 1}));
}

TEST_F(BrowserTest, WritesReachTheLivePage) {
    show(QStringLiteral("writes.htm"), formBody + QStringLiteral("<img id=picPreview src=''>"));
    ASSERT_TRUE(browser().bindClick(QStringLiteral("fOKID")));

    EXPECT_TRUE(browser().setElementValue(QStringLiteral("sNameID"), QStringLiteral("赵喆")));
    EXPECT_EQ(browser().snapshot().find(QStringLiteral("sName"))->value, QStringLiteral("赵喆"));  // at once
    EXPECT_TRUE(browser().setElementValue(QStringLiteral("memo"), QStringLiteral("由名找到")));     // by name
    EXPECT_TRUE(browser().setElementValue(QStringLiteral("listLink"), QStringLiteral("a=1")));       // a value attribute
    EXPECT_FALSE(browser().setElementValue(QStringLiteral("nothing"), QStringLiteral("x")));
    ASSERT_TRUE(waitIdle(browser()));

    EXPECT_EQ(runInPage(browser(), QStringLiteral("document.getElementById('sNameID').value")).toString(),
              QStringLiteral("赵喆"));
    ASSERT_TRUE(browser().refreshSnapshot());
    const platform::PageSnapshot& s = browser().snapshot();
    EXPECT_EQ(s.find(QStringLiteral("sNameID"))->value, QStringLiteral("赵喆"));
    EXPECT_EQ(s.find(QStringLiteral("memo"))->value, QStringLiteral("由名找到"));
    EXPECT_EQ(s.find(QStringLiteral("listLink"))->attribute(QStringLiteral("value")), QStringLiteral("a=1"));

    const PageClick click = clickAndWait(QStringLiteral("fOKID"));
    EXPECT_TRUE(click.fields.contains(qMakePair(QStringLiteral("sName"), QStringLiteral("赵喆"))));

    // An image's source: a local file with a Chinese name shows; empty clears it.
    const QString picture = path(QStringLiteral("照片 1.png"));
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    ASSERT_TRUE(browser().setImageSource(QStringLiteral("picPreview"), picture));
    EXPECT_EQ(QUrl(browser().snapshot().find(QStringLiteral("picPreview"))->attribute(QStringLiteral("src"))).toLocalFile(),
              picture);
    EXPECT_TRUE(waitUntil([&] {
        return runInPage(browser(), QStringLiteral("document.getElementById('picPreview').naturalWidth")).toInt() == 3;
    }));
    ASSERT_TRUE(browser().setImageSource(QStringLiteral("picPreview"), QString()));
    ASSERT_TRUE(waitIdle(browser()));
    EXPECT_EQ(runInPage(browser(), QStringLiteral("document.getElementById('picPreview').getAttribute('src')")).toString(),
              QString());
    EXPECT_FALSE(browser().setImageSource(QStringLiteral("nothing"), picture));
}

TEST_F(BrowserTest, BodyCanBeReplacedInTheShownDocument) {
    show(QStringLiteral("body-replace.htm"), formBody);
    ASSERT_TRUE(browser().setBodyHtml(QStringLiteral("<p id=fresh>新页面</p>")));
    ASSERT_TRUE(waitIdle(browser()));
    EXPECT_NE(browser().snapshot().find(QStringLiteral("fresh")), nullptr);
    EXPECT_EQ(browser().snapshot().find(QStringLiteral("fOKID")), nullptr);
    EXPECT_EQ(runInPage(browser(), QStringLiteral("document.body.innerText")).toString(), QStringLiteral("新页面"));
}

TEST_F(BrowserTest, SaveAsWritesTheDocumentInItsEncoding) {
    show(QStringLiteral("save.htm"), snapshotBody);
    ASSERT_TRUE(browser().setElementValue(QStringLiteral("link1"), QStringLiteral("item1=2")));
    const QString target = path(QStringLiteral("另存.htm"));
    ASSERT_TRUE(browser().saveAs(target));

    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    QStringDecoder decoder("GB18030");
    const QString text = decoder.decode(bytes);
    EXPECT_FALSE(decoder.hasError());
    EXPECT_TRUE(text.contains(QStringLiteral("charset=gb2312")));
    EXPECT_TRUE(text.contains(QStringLiteral("value=\"张喆\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("value=\"item1=2\"")));  // the live document, not the file
    EXPECT_FALSE(bytes.contains(QStringLiteral("张喆").toUtf8()));

    EXPECT_FALSE(browser().saveAs(path(QStringLiteral("no-such-folder/x.htm"))));
}

// A list as the page windows show one, in a pane as narrow as vistrel's
// class window gives it: heads, names, dates and links; a note of free text
// in the block around it and an advice paragraph in a cell of its own.
const QString narrowListBody = QStringLiteral(
    "<table class='tbody'  width='100%' cellspacing='1' align='center' cellPadding='0'>\r\n"
    "<tr><td class='thead'>所有班级</td></tr>\r\n<tr><td class='middle'>\r\n<div align='center'><br>\r\n"
    "<table  width='96%' border='1'  cellpadding='0' style='border-collapse: collapse'>\r\n<tr>\r\n"
    "<td bgcolor='#F7F7F7'><b>班级编号</B></td>\r\n<td bgcolor='#F7F7F7'><b>班级名称</B></td>\r\n"
    "<td bgcolor='#F7F7F7'><b>进园时间</B></td>\r\n<td bgcolor='#F7F7F7'><b>离园时间</B></td>\r\n"
    "<td bgcolor='#F7F7F7'><b>刚进园时是</B></td>\r\n<td bgcolor='#F7F7F7'><b>班主任</B></td>\r\n"
    "<td  bgcolor='#F7F7F7'><b>操作</b></td>\r\n</tr>\r\n<tr>\r\n"
    "<td height='100%' rowspan='1' colspan='1'>D09</td>\r\n"
    "<td height='100%' rowspan='1' colspan='1'>2022 ~ 2025一班:已离园</td>\r\n"
    "<td height='100%' rowspan='1' colspan='1'>2022-09-01</td>\r\n"
    "<td height='100%' rowspan='1' colspan='1'>2025-07-15</td>\r\n"
    "<td height='100%' rowspan='1' colspan='1'>小班</td>\r\n"
    "<td height='100%' rowspan='1' colspan='1'>王子涵</td>\r\n<td height='100%'>\r\n"
    "<a href='javascript:noAction();' value='action=classEdit&id=1' id='editID1'>修改</a>&nbsp;\r\n"
    "<a href='javascript:noAction();' value='action=classDelete&id=1' id='deleteID1'>删除</a>&nbsp\r\n"
    "</td>\r\n</tr>\r\n</table>\r\n"
    "虚拟班级是为了方便管理那些不在任何班级中的儿童而设，每个幼儿园只有一个，儿童离园以后也可以放到这里。\r\n"
    "</div></td></tr></table>\r\n"
    "<table width='96%' border='1'><tr><td><b>整体健康建议：</b><br>&nbsp;&nbsp; "
    "多吃新鲜蔬菜和水果，少吃零食和甜饮料，每天保证充足的睡眠和户外活动时间，定期复查视力（下次 2026-09-01 前），注意用眼卫生，"
    "读写姿势要端正，连续用眼不超过半小时。</td></tr></table>");

// The lines of the last text of each block and cell longer than 30
// characters: the note and the advice.
QList<int> freeTextLines(Browser& b) {
    QList<int> lines;
    for (const QVariant& n : runInPage(b, R"JS(
        [].map.call(document.querySelectorAll('div, td'), function (e) { return e.lastChild; })
          .filter(function (n) { return n && n.nodeType === 3 && n.data.trim().length > 30; })
          .map(function (n) { var r = document.createRange(); r.selectNodeContents(n);
                              var h = parseFloat(getComputedStyle(n.parentNode).lineHeight) || 20;
                              return Math.round(r.getBoundingClientRect().height / h); }))JS").toList())
        lines << n.toInt();
    return lines;
}

TEST_F(BrowserTest, ANarrowViewKeepsTheTablesValuesWholeAndWrapsFreeText) {
    const QSize before = browser().size();
    browser().resize(387, 490);
    show(QStringLiteral("narrow.htm"), narrowListBody);
    EXPECT_EQ(brokenCellTexts(browser()), QStringList());
    // The table scrolls sideways; the note and the advice still wrap.
    EXPECT_GT(runInPage(browser(), "document.documentElement.scrollWidth").toInt(),
              runInPage(browser(), "document.documentElement.clientWidth").toInt());
    const QList<int> lines = freeTextLines(browser());
    ASSERT_EQ(lines.size(), 2);
    for (int n : lines)
        EXPECT_GT(n, 1);
    // What the host reads of the page is its own markup: one style, the table's.
    EXPECT_FALSE(browser().snapshot().bodyHtml.contains(QStringLiteral("white-space")));
    EXPECT_EQ(browser().snapshot().bodyHtml.count(QStringLiteral("style=")), 1);

    // A body written into the page is shown the same way.
    ASSERT_TRUE(browser().setBodyHtml(QStringLiteral("<p>另一页</p>") + narrowListBody));
    ASSERT_TRUE(waitIdle(browser()));
    EXPECT_TRUE(waitUntil([&] { return brokenCellTexts(browser()).isEmpty(); }, 5000))
        << brokenCellTexts(browser()).join('|').toStdString();
    browser().resize(before);
}

// A row of the check-up report: three values and the weight-for-height with
// its note, 25 characters.
const QString reportRowBody = QStringLiteral(
    "<table border='1' width='100%' style='border-collapse: collapse'><tr>"
    "<td height='22'><b>胸围：</b>49.5cm 未测量</td>"
    "<td height='22'><b>W/H：</b>-24.3%(小于-20%消瘦，大于20%肥胖)</td>"
    "<td height='22'><b>血红蛋白：</b>85 贫血</td>"
    "<td height='22'><b>体检时年龄：</b>2岁7个月</td></tr></table>");

TEST_F(BrowserTest, AValueWithItsNoteWrapsBetweenItsWordsAndTheTableFitsTheView) {
    const QSize before = browser().size();
    browser().resize(760, 300);
    show(QStringLiteral("reportrow.htm"), reportRowBody);
    EXPECT_EQ(pastViewSides(browser()), QStringList());
    EXPECT_EQ(brokenCellTexts(browser()), QStringList());
    // The note goes onto a line of its own at its punctuation; the values
    // keep theirs.
    const QVariant lines = runInPage(browser(), R"JS(
        [].map.call(document.querySelectorAll('td'), function (td) {
            var r = document.createRange(); r.selectNodeContents(td);
            var tops = {}; [].forEach.call(r.getClientRects(), function (b) { tops[Math.round(b.top)] = 1; });
            return Object.keys(tops).length; }))JS");
    QList<int> counts;
    for (const QVariant& n : lines.toList())
        counts << n.toInt();
    EXPECT_EQ(counts, (QList<int>{1, 2, 1, 1}));

    // A table of values wider than its view is told.
    browser().resize(387, 490);
    show(QStringLiteral("narrow.htm"), narrowListBody);
    const QStringList past = pastViewSides(browser());
    ASSERT_FALSE(past.isEmpty());
    EXPECT_TRUE(past.first().startsWith("page: ")) << past.first().toStdString();
    EXPECT_TRUE(past.first().endsWith(" wide")) << past.first().toStdString();
    browser().resize(before);
}

// Pages of the last two tests: a page break on an inline <br>, as the
// reports write them.
const QString twoPageBody = QStringLiteral(
    "<p>第一页</p><br clear=all style='page-break-before:always'><p>第二页</p>");

int pdfPageCount(const QByteArray& pdf) {
    int pages = 0;
    for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1))
        if (pdf.mid(at + 11, 1) != "s")
            ++pages;
    return pages;
}

TEST_F(BrowserTest, PrintBreaksPagesAtAnInlineBreakAndLeavesThePageAsItWas) {
    show(QStringLiteral("print.htm"), twoPageBody);
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path(QStringLiteral("print.pdf")));
    ASSERT_TRUE(browser().print(&printer));

    QFile pdf(printer.outputFileName());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdfPageCount(pdf.readAll()), 2);

    ASSERT_TRUE(waitIdle(browser()));
    ASSERT_TRUE(browser().refreshSnapshot());
    for (const auto& el : browser().snapshot().elements)
        EXPECT_FALSE(el.hasAttribute(QStringLiteral("data-vanto-print-break")));
}

// Closes a print-preview window still open after the time, so that a test
// that would hang fails instead. It keeps trying: a window closed before its
// loop runs would come back.
class PreviewGuard {
public:
    PreviewGuard() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
                fired = true;
                dialog->reject();
            }
        });
        timer_.start(20000);
    }
    bool fired = false;

private:
    QTimer timer_;
};

TEST_F(BrowserTest, PrintPreviewShowsThePagesAndCloses) {
    show(QStringLiteral("preview.htm"), twoPageBody);
    testsupport::ScriptedResponder responder;
    int pagesShown = -1;
    responder.onDialog([&](QDialog* dialog) {
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        waitUntil([&] { return preview->pageCount() > 0; });
        pagesShown = preview->pageCount();
    });
    PreviewGuard guard;
    EXPECT_TRUE(browser().printPreview());
    EXPECT_FALSE(guard.fired);
    EXPECT_EQ(pagesShown, 2);
    EXPECT_EQ(responder.dialogTitles.size(), 1);
}

// A table as wide as the page, with its borders, as the reports draw them.
const QString fullWidthTableBody = QStringLiteral(
    "<table border='1' width='100%' style='border-collapse: collapse'>"
    "<tr><td colspan='3' height='31' align='center'><b>体检报告</b></td></tr>"
    "<tr><td height='40'><b>出生日期：</b>2024-01-02</td><td><b>体检日期：</b>2026-08-10</td>"
    "<td><b>体检时年龄：</b>2岁7个月</td></tr>"
    "<tr><td height='300' colspan='3'><b>整体健康建议：</b></td></tr></table>");

// Where a page of the preview shows its sheet and the table on it, in the
// preview's pixels.
struct SheetSeen {
    int sheetLeft = -1, sheetRight = -1;
    int tableLeft = -1, tableRight = -1;
    int leftBorder = 0, rightBorder = 0;  // dark pixels down each edge of the table
};

SheetSeen readSheet(const QImage& shot) {
    SheetSeen seen;
    const auto white = [&](int x, int y) { return qGray(shot.pixel(x, y)) >= 250; };
    const auto dark = [&](int x, int y) { return qGray(shot.pixel(x, y)) < 128; };
    // The sheet: the longest white run across the middle of the picture.
    const int middle = shot.height() / 2;
    for (int x = 0, run = 0, best = 0; x < shot.width(); ++x) {
        run = white(x, middle) ? run + 1 : 0;
        if (run > best) {
            best = run;
            seen.sheetRight = x;
            seen.sheetLeft = x - run + 1;
        }
    }
    if (seen.sheetLeft < 0)
        return seen;
    // Its height, down the paper's left margin; the edge drawn around the
    // sheet is left out.
    const int margin = seen.sheetLeft + 1;
    int top = middle, bottom = middle;
    while (top > 0 && white(margin, top - 1))
        --top;
    while (bottom + 1 < shot.height() && white(margin, bottom + 1))
        ++bottom;
    seen.sheetLeft += 2;
    seen.sheetRight -= 2;
    for (int y = top + 2; y <= bottom - 2; ++y)
        for (int x = seen.sheetLeft; x <= seen.sheetRight; ++x)
            if (dark(x, y)) {
                if (seen.tableLeft < 0 || x < seen.tableLeft)
                    seen.tableLeft = x;
                seen.tableRight = std::max(seen.tableRight, x);
            }
    if (seen.tableLeft < 0)
        return seen;
    for (int y = top + 2; y <= bottom - 2; ++y) {
        seen.leftBorder += dark(seen.tableLeft, y) ? 1 : 0;
        seen.rightBorder += dark(seen.tableRight, y) ? 1 : 0;
    }
    return seen;
}

// The preview shows the page whole on its sheet: the table's right border is
// drawn as fully as its left one, and white paper lies beyond each.
TEST_F(BrowserTest, PrintPreviewShowsEveryBorderOfAFullWidthTableInsideTheSheet) {
    show(QStringLiteral("wide.htm"), fullWidthTableBody);
    testsupport::ScriptedResponder responder;
    SheetSeen seen;
    responder.onDialog([&](QDialog* dialog) {
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        dialog->resize(900, 1200);
        waitUntil([&] { return preview->pageCount() > 0; });
        preview->setViewMode(QPrintPreviewWidget::SinglePageView);
        preview->setZoomMode(QPrintPreviewWidget::FitInView);
        // The preview lays its pages out again for the new view.
        QEventLoop settle;
        QTimer::singleShot(300, &settle, &QEventLoop::quit);
        settle.exec();
        seen = readSheet(preview->grab().toImage());
    });
    PreviewGuard guard;
    ASSERT_TRUE(browser().printPreview());
    ASSERT_GE(seen.sheetLeft, 0) << "no sheet seen";
    ASSERT_GE(seen.tableLeft, 0) << "no table seen";
    EXPECT_GT(seen.tableLeft, seen.sheetLeft);
    EXPECT_LT(seen.tableRight, seen.sheetRight) << "the table reaches the sheet's right edge";
    EXPECT_GE(seen.rightBorder, seen.leftBorder * 9 / 10)
        << "the right border is cut: " << seen.rightBorder << " of " << seen.leftBorder << " pixels";
    // The sheet's white beyond each border is about as wide on either side.
    EXPECT_LE(std::abs((seen.sheetRight - seen.tableRight) - (seen.tableLeft - seen.sheetLeft)), 6);
}

TEST_F(BrowserTest, PrintPreviewClosedAtOnceEndsAtOnce) {
    // The responder rejects the window as soon as it is shown, before any
    // page has been painted.
    show(QStringLiteral("preview-closed.htm"), twoPageBody);
    testsupport::ScriptedResponder responder;
    PreviewGuard guard;
    EXPECT_TRUE(browser().printPreview());
    EXPECT_FALSE(guard.fired);
    EXPECT_EQ(responder.dialogTitles.size(), 1);
    // The browser is free for the next command.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path(QStringLiteral("after-preview.pdf")));
    EXPECT_TRUE(browser().print(&printer));
}

TEST_F(BrowserTest, ReloadingARewrittenFileShowsTheNewContent) {
    // A folder name with Chinese letters and a blank, as an install folder may have.
    ASSERT_TRUE(QDir(dir_->path()).mkpath(QStringLiteral("页 面")));
    const QString file = path(QStringLiteral("页 面/temp.htm"));
    writePage(file, page(QStringLiteral("<p>第一版</p>")));
    ASSERT_TRUE(loadPage(browser(), file));
    EXPECT_EQ(browser().snapshot().bodyText.trimmed(), QStringLiteral("第一版"));
    const QUrl first = browser().snapshot().url;

    writePage(file, page(QStringLiteral("<p>第二版</p>")));
    ASSERT_TRUE(loadPage(browser(), file));
    EXPECT_EQ(browser().snapshot().bodyText.trimmed(), QStringLiteral("第二版"));
    EXPECT_EQ(browser().snapshot().url.toLocalFile(), file);
    EXPECT_NE(browser().snapshot().url, first);
}

// A page window answers a link's click by writing the next page to the same
// file and loading it while the link's own "javascript:" address is still to
// be followed in the page. Now and then the engine then reports the new
// page's load as failed while its document goes on loading; the page asked
// for must still complete whole, with its links answering. The race is rare,
// so the round trip is repeated.
TEST_F(BrowserTest, APageReloadedFromItsFileOnALinksClickStillAnswersItsClicks) {
    const QString file = path(QStringLiteral("reloaded.htm"));
    int round = 0;
    auto write = [&] {
        writePage(file, page(QStringLiteral("<script>function noAction(){}</script>"
                                            "<a href='javascript:noAction();' value='round=%1' id=go>下一页</a>")
                                 .arg(round)));
    };
    write();
    ASSERT_TRUE(loadPage(browser(), file));
    bool complete = false;
    QList<PageClick> clicks;
    const auto c = QObject::connect(&browser(), &Browser::documentComplete, [&] { complete = true; });
    const auto k = QObject::connect(&browser(), &Browser::clicked, [&](const PageClick& click) {
        clicks << click;
        ++round;
        write();
        browser().navigate(file);
    });
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(browser().bindClick(QStringLiteral("go")));
        complete = false;
        userClick(browser(), QStringLiteral("go"));
        ASSERT_TRUE(waitUntil([&] { return complete && browser().isIdle(); }, 15000));
        ASSERT_EQ(clicks.size(), i + 1);
        EXPECT_EQ(clicks.last().linkValue, QStringLiteral("round=%1").arg(i));
        ASSERT_TRUE(browser().loadSucceeded());
        const platform::PageElement* go = browser().snapshot().find(QStringLiteral("go"));
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->value, QStringLiteral("round=%1").arg(i + 1));
    }
    QObject::disconnect(c);
    QObject::disconnect(k);
}

TEST_F(BrowserTest, OnlyTheLastOfQuickNavigationsCompletes) {
    writePage(path(QStringLiteral("a.htm")), page(QStringLiteral("<p id=a>甲</p>")));
    writePage(path(QStringLiteral("b.htm")), page(QStringLiteral("<p id=b>乙</p>")));
    int completions = 0;
    const auto c = QObject::connect(&browser(), &Browser::documentComplete, [&] { ++completions; });
    browser().navigate(path(QStringLiteral("a.htm")));
    browser().navigate(path(QStringLiteral("b.htm")));
    ASSERT_TRUE(waitUntil([&] { return completions > 0 && browser().isIdle(); }));
    // Give a late report of the first load the chance to arrive.
    waitUntil([] { return false; }, 300);
    QObject::disconnect(c);
    EXPECT_EQ(completions, 1);
    EXPECT_NE(browser().snapshot().find(QStringLiteral("b")), nullptr);
    EXPECT_EQ(browser().snapshot().find(QStringLiteral("a")), nullptr);
}

// Pages shown one after another while the previous one is still loading (a
// page window's copy browser follows every page shown): the last one asked
// for completes, however far the one before it had got.
TEST_F(BrowserTest, ANavigationDuringALoadCompletesWithTheLastPage) {
    auto* view = browser().findChild<QWebEngineView*>();
    ASSERT_TRUE(view);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const QString file = path(QStringLiteral("round.htm"));
        writePage(file, page(QStringLiteral("<p id=first>一</p>")));
        bool started = false;
        const auto s = QObject::connect(view, &QWebEngineView::loadStarted, [&] { started = true; });
        browser().navigate(file);
        ASSERT_TRUE(waitUntil([&] { return started; }));
        QObject::disconnect(s);
        // The same file rewritten, then a second page after a moment.
        writePage(file, page(QStringLiteral("<p id=second>二</p>")));
        browser().navigate(file);
        waitUntil([] { return false; }, round * 3);
        writePage(path(QStringLiteral("last.htm")), page(QStringLiteral("<p id=last>三</p>")));
        browser().navigate(path(QStringLiteral("last.htm")));
        ASSERT_TRUE(waitUntil([&] { return browser().isIdle(); }, 15000));
        EXPECT_TRUE(browser().loadSucceeded());
        EXPECT_NE(browser().snapshot().find(QStringLiteral("last")), nullptr);
    }
}

TEST_F(BrowserTest, AMissingFileCompletesWithoutADocument) {
    ASSERT_TRUE(loadPage(browser(), path(QStringLiteral("missing.htm"))));
    EXPECT_FALSE(browser().loadSucceeded());
    EXPECT_FALSE(browser().snapshot().loaded);
    EXPECT_FALSE(browser().bindClick(QStringLiteral("x")));
    EXPECT_FALSE(browser().saveAs(path(QStringLiteral("nothing.htm"))));
    EXPECT_FALSE(browser().printPreview());
}

TEST(BrowserWithoutDocument, RefusesWhatNeedsADocument) {
    prepareEngineEnvironment();
    Browser fresh;
    EXPECT_FALSE(fresh.snapshot().loaded);
    EXPECT_FALSE(fresh.bindClick(QStringLiteral("x")));
    EXPECT_FALSE(fresh.setElementValue(QStringLiteral("x"), QStringLiteral("1")));
    EXPECT_FALSE(fresh.setBodyHtml(QStringLiteral("<p>")));
    EXPECT_FALSE(fresh.refreshSnapshot());
    EXPECT_FALSE(fresh.printPreview());
    QPrinter printer;
    EXPECT_FALSE(fresh.print(&printer));
}

}  // namespace
