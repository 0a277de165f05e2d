/*
 * Checks the single child's screening report in three stages: the texts and verdict built in
 * memory from plain values, the documents written and opened from database rows, and the template
 * they are filled into. The in-memory tests depend on the notation held in the global state and
 * reset it themselves. The file tests use a local database and a hook that records each path
 * instead of starting a word processor, then unzip the written document and compare its
 * paragraphs. Scripted dialogs take the place of the user, so error windows can be read and
 * closed.
 */
#include "common/frmErr.h"
#include "platform/office/desktopopen.h"
#include "platform/office/tests/officetestfiles.h"
#include "platform/settings/appfolder.h"
#include "testsupport/errorwindow.h"
#include "testsupport/responder.h"
#include "vision/core/classcache.h"
#include "vision/core/localtables.h"
#include "vision/reports/summaries.h"
#include "vision/reports/visionreport.h"
#include "vision/screening/checksessions.h"
#include "vision/screening/modPub.h"
#include "vision/testing/visiontest.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using vision::buildVisionReport;
using vision::visionReportValues;

// The report's texts by placeholder.
QString textOf(const vision::visionReport& r, const QString& placeholder) {
    // Searches the pairs in order. A name that is not there fails the test and gives an empty
    // text, so the remaining checks of the case still run.
    for (const auto& [p, t] : r.texts)
        if (p == placeholder)
            return t;
    ADD_FAILURE() << "no placeholder " << placeholder.toStdString();
    return {};
}

// Born 2019-03-01 and checked 2024-05-10, so 5 years 2 months old, the age on which the expected
// grades rest. The eye values stay empty, and each case fills in just those it is about.
visionReportValues fiveYearOld() {
    visionReportValues v;
    v.sName = "王小明";
    v.sexCode = "1";
    v.dBirthday = QDate(2019, 3, 1);
    v.checkDate = QDate(2024, 5, 10);
    return v;
}

// Whole tick lines as printed, so a comparison also catches a second tick or a lost one. The
// "None" lines stand for an eye that was not measured.
const QString kAcuityNone = "○正常 ○低常 ○异常";
const QString kAcuityNormal = "√正常 ○低常 ○异常";
const QString kAcuityLow = "○正常 √低常 ○异常";
const QString kAcuityAbnormal = "○正常 ○低常 √异常";
const QString kRefrNone = "○正常 ○可疑 ○异常";
const QString kRefrNormal = "√正常 ○可疑 ○异常";
const QString kRefrSuspect = "○正常 √可疑 ○异常";
const QString kRefrAbnormal = "○正常 ○可疑 √异常";
const QString kEyeNone = "○正位 ○斜视 ○其他__________";
const QString kEyeNormal = "√正位 ○斜视 ○其他__________";
const QString kEyeSquint = "○正位 √斜视 ○其他__________";
const QString kEyeOther = "○正位 ○斜视 √其他__________";

// Pins the list of placeholders and their order together with the texts. The expected list is
// matched by position, as is expectedParagraphs further down, so a new placeholder shifts the
// indexes in both.
TEST(VisionReportTexts, AChildWithoutResultsIsStillReported) {
    vision::resetState();
    const vision::visionReport r = buildVisionReport(fiveYearOld());
    EXPECT_EQ(r.verdict, -1);
    QStringList placeholders;
    for (const auto& [p, t] : r.texts)
        placeholders << p;
    EXPECT_EQ(placeholders, vision::reportPlaceholders());
    EXPECT_EQ(placeholders.size(), 19);
    // In order: name, sex, birthday, age; right acuity and its ticks; the three verdict marks;
    // left acuity and its ticks; refraction text and ticks for right, then left; both eye
    // positions; institution; date.
    const QStringList expected = {"王小明", "男", "2019-3-1", "5岁2个月", "", kAcuityNone, "○", "○", "○", "",
                                  kAcuityNone, "球镜(S): D，柱镜(C): D", kRefrNone, "球镜(S): D，柱镜(C): D",
                                  kRefrNone, kEyeNone, kEyeNone, "", "2024-5-10"};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(r.texts[i].second, expected[i]) << r.texts[i].first.toStdString();
}

// Follows values through grading to the tick lines and the verdict, which is the worst finding of
// both eyes: 2 for abnormal, 1 for low or suspect, 0 for normal, and -1 when nothing was measured.
TEST(VisionReportTexts, TickLinesAndVerdicts) {
    vision::resetState();
    struct Case {
        // Inputs go in pairs, right eye then left: acuity, sphere, cylinder, eye position. The
        // texts after them are the expected tick lines under the placeholders of the same names.
        const char* what;
        const char* aR;
        const char* aL;
        const char* sR;
        const char* sL;
        const char* cR;
        const char* cL;
        const char* eR;
        const char* eL;
        QString R1, L1, R2, L2, Ryw, Lyw;
        int verdict;
    };
    // At this age 4.8 is abnormal, 4.85 and 4.9 are low, 4.91 and 5.0 normal. A sphere of -0.50 is
    // suspect and -0.75 abnormal, +2.00 suspect and +3.00 abnormal. When just one of sphere and
    // cylinder is filled in, the refraction is suspect even if that value is normal; with both
    // blank it is not rated at all.
    const Case cases[] = {
        {"all normal", "5.0", "4.91", "+1.00", "1.0", "0", "-0.5", "0", "0", kAcuityNormal, kAcuityNormal,
         kRefrNormal, kRefrNormal, kEyeNormal, kEyeNormal, 0},
        {"acuity only, low", "4.9+2", "4.9＋2", "", "", "", "", "", "", kAcuityLow, kAcuityLow, kRefrNone,
         kRefrNone, kEyeNone, kEyeNone, 1},
        {"sphere normal, cylinder blank", "", "", "+1.00", "", "", "", "", "", kAcuityNone, kAcuityNone,
         kRefrSuspect, kRefrNone, kEyeNone, kEyeNone, 1},
        {"cylinder normal, sphere blank", "", "", "", "", "", "0.25", "", "", kAcuityNone, kAcuityNone, kRefrNone,
         kRefrSuspect, kEyeNone, kEyeNone, 1},
        {"myopia and hyperopia suspect", "", "", "-0.50", "+2.00D", "0", "0", "", "", kAcuityNone, kAcuityNone,
         kRefrSuspect, kRefrSuspect, kEyeNone, kEyeNone, 1},
        {"sphere abnormal", "", "", "-0.75", "+3.00", "0", "0", "", "", kAcuityNone, kAcuityNone, kRefrAbnormal,
         kRefrAbnormal, kEyeNone, kEyeNone, 2},
        {"cylinder abnormal beside a normal sphere", "", "", "1", "1", "-1.50D", "0", "", "", kAcuityNone,
         kAcuityNone, kRefrAbnormal, kRefrNormal, kEyeNone, kEyeNone, 2},
        {"eye positions", "", "", "", "", "", "", "1", "2", kAcuityNone, kAcuityNone, kRefrNone, kRefrNone,
         kEyeSquint, kEyeOther, 2},
        {"eye position not a number ticks 正位", "", "", "", "", "", "", "abc", " , ", kAcuityNone, kAcuityNone,
         kRefrNone, kRefrNone, kEyeNormal, kEyeNone, 0},
        {"left acuity low, right eye squint", "5.0", "4.85", "", "", "", "", "1", "0", kAcuityNormal, kAcuityLow,
         kRefrNone, kRefrNone, kEyeSquint, kEyeNormal, 2},
        {"acuity abnormal, the rest normal", "4.8", "5.0", "1", "1", "0", "0", "0", "0", kAcuityAbnormal,
         kAcuityNormal, kRefrNormal, kRefrNormal, kEyeNormal, kEyeNormal, 2},
        // The number before "+" is empty and reads 0: no measurement.
        {"a plus alone is no acuity measured", "+", "", "", "", "", "", "", "", kAcuityNone, kAcuityNone,
         kRefrNone, kRefrNone, kEyeNone, kEyeNone, -1},
        {"an acuity of 0 is no normal eye", "0", "0.0", "", "", "", "", "", "", kAcuityNone, kAcuityNone,
         kRefrNone, kRefrNone, kEyeNone, kEyeNone, -1},
    };
    for (const Case& c : cases) {
        visionReportValues v = fiveYearOld();
        v.acuityRight = QString::fromUtf8(c.aR);
        v.acuityLeft = QString::fromUtf8(c.aL);
        v.sphereRight = QString::fromUtf8(c.sR);
        v.sphereLeft = QString::fromUtf8(c.sL);
        v.cylinderRight = QString::fromUtf8(c.cR);
        v.cylinderLeft = QString::fromUtf8(c.cL);
        v.eyeRight = QString::fromUtf8(c.eR);
        v.eyeLeft = QString::fromUtf8(c.eL);
        const vision::visionReport r = buildVisionReport(v);
        // Names the case in each failure below, since the same expectations run for the whole
        // table.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(textOf(r, "R1"), c.R1);
        EXPECT_EQ(textOf(r, "L1"), c.L1);
        EXPECT_EQ(textOf(r, "R2"), c.R2);
        EXPECT_EQ(textOf(r, "L2"), c.L2);
        EXPECT_EQ(textOf(r, "Ryw"), c.Ryw);
        EXPECT_EQ(textOf(r, "Lyw"), c.Lyw);
        EXPECT_EQ(r.verdict, c.verdict);
        // The three marks are derived from the verdict: at most one is ticked, and -1 leaves all
        // three as circles.
        EXPECT_EQ(textOf(r, "A1"), c.verdict == 0 ? "√" : "○");
        EXPECT_EQ(textOf(r, "A2"), c.verdict == 1 ? "√" : "○");
        EXPECT_EQ(textOf(r, "A3"), c.verdict == 2 ? "√" : "○");
    }
}

TEST(VisionReportTexts, ValuesAreShownCleaned) {
    vision::resetState();
    visionReportValues v = fiveYearOld();
    // The acuity is cut at its plus sign and loses its spaces, so " 4.9 +2" prints as 4.9. The
    // next value does the same with the full-width plus.
    v.acuityRight = " 4.9 +2";
    v.acuityLeft = "4.9＋";
    v.sphereRight = "+1.50D";
    v.cylinderRight = "+0.75D";
    v.sphereLeft = "-0.75d";
    v.cylinderLeft = "-1.00D";
    const vision::visionReport r = buildVisionReport(v);
    EXPECT_EQ(textOf(r, "Rsl"), "4.9");
    EXPECT_EQ(textOf(r, "Lsl"), "4.9");
    // The sphere keeps its plus sign and the cylinder loses it: "+1.50D" prints as +1.50 D,
    // "+0.75D" as 0.75 D. The letter D comes from the report's own wording, so the one typed with
    // the value must go or it would stand twice.
    EXPECT_EQ(textOf(r, "Rqg"), "球镜(S):+1.50 D，柱镜(C):0.75 D");
    EXPECT_EQ(textOf(r, "Lqg"), "球镜(S):-0.75 D，柱镜(C):-1.00 D");
    // A blank acuity is shown as it is.
    v.acuityRight = "  ";
    EXPECT_EQ(textOf(buildVisionReport(v), "Rsl"), "  ");
    // The notation the acuity was taken in grades it, whatever the one in
    // force: 0.7 is abnormal in the five-point notation and low in the
    // decimal one at 5 years; one of the notation not in force says which.
    v.acuityRight = "0.7";
    for (const int inForce : {0, 1}) {
        vision::state().slModel = inForce;
        // 0 marks a value taken in the five-point notation, 1 one taken in the decimal notation;
        // slModel uses the same numbers for the notation in force.
        v.acuityRightIn = 0;
        EXPECT_EQ(textOf(buildVisionReport(v), "R1"), kAcuityAbnormal);
        EXPECT_EQ(textOf(buildVisionReport(v), "Rsl"), inForce == 0 ? "0.7" : "0.7（对数值）");
        v.acuityRightIn = 1;
        EXPECT_EQ(textOf(buildVisionReport(v), "R1"), kAcuityLow);
        EXPECT_EQ(textOf(buildVisionReport(v), "Rsl"), inForce == 1 ? "0.7" : "0.7（非对数值）");
    }
    // The notation lives in the global state, so it is put back here or the next test would start
    // with the decimal one.
    vision::resetState();
}

// A screening reported after a switch of the notation: each acuity is rated
// in the notation it was taken in and shown with that notation's mark. One
// that its own notation does not hold (a row of before recorded in the
// notation of the day, 4.3 under the decimal one; the forgotten point "43")
// is ticked nowhere and marked, and the verdict cannot be told unless another
// finding is abnormal.
TEST(VisionReportTexts, AnAcuityIsRatedInItsOwnNotationAndOneItCannotHoldIsMarked) {
    vision::resetState();
    // The tick line stays without a tick and the explaining mark follows it, so the reader sees
    // why the eye has no rating.
    const QString kNotHeld = kAcuityNone + "（超出当前视力标准的范围）";
    struct Case {
        const char* what;
        // inForce becomes slModel; each acuity carries its own notation beside it, which allows
        // one eye of each kind.
        int inForce;
        const char* aR;
        int aRIn;
        const char* aL;
        int aLIn;
        const char* sR;
        QString Rsl, Lsl, R1, L1;
        int verdict;
    };
    // The first case would go wrong if the notation in force did the rating: 4.3 was taken in the
    // five-point notation and is abnormal there, while the decimal one cannot hold it. In the
    // later cases a low 0.7 beside an unheld 4.3 leaves the verdict unjudged, but a decimal 0.5 or
    // a sphere of +3.00 is abnormal and settles it at 2.
    const Case cases[] = {
        {"five-point, reported under decimal", 1, "4.3", 0, "5.0", 0, "", "4.3（对数值）", "5.0（对数值）",
         kAcuityAbnormal, kAcuityNormal, 2},
        {"five-point, reported under five-point", 0, "4.9+", 0, "5.0", 0, "", "4.9", "5.0", kAcuityLow,
         kAcuityNormal, 1},
        {"decimal, reported under five-point", 0, "1.2", 1, "0.8", 1, "", "1.2（非对数值）", "0.8（非对数值）",
         kAcuityNormal, kAcuityLow, 1},
        {"one eye of each", 1, "4.9+", 0, "0.7", 1, "", "4.9（对数值）", "0.7", kAcuityLow, kAcuityLow, 1},
        {"not held by its own notation", 1, "4.3", 1, "0.7", 1, "", "4.3", "0.7", kNotHeld, kAcuityLow,
         vision::verdictUnjudged},
        {"an abnormal sphere tells the verdict", 1, "4.3", 1, "", 1, "+3.00", "4.3", "", kNotHeld, kAcuityNone, 2},
        {"an abnormal acuity tells it too", 1, "4.3", 1, "0.5", 1, "", "4.3", "0.5", kNotHeld, kAcuityAbnormal, 2},
        {"the forgotten point in five-point", 0, "43", 0, "5.0", 0, "", "43", "5.0", kNotHeld, kAcuityNormal,
         vision::verdictUnjudged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to be set before the report is built, because the notation in force is read from the
        // global state and not from the values.
        vision::state().slModel = c.inForce;
        visionReportValues v = fiveYearOld();
        v.acuityRight = QString::fromUtf8(c.aR);
        v.acuityRightIn = c.aRIn;
        v.acuityLeft = QString::fromUtf8(c.aL);
        v.acuityLeftIn = c.aLIn;
        v.sphereRight = QString::fromUtf8(c.sR);
        const vision::visionReport r = buildVisionReport(v);
        EXPECT_EQ(textOf(r, "Rsl"), c.Rsl);
        EXPECT_EQ(textOf(r, "Lsl"), c.Lsl);
        EXPECT_EQ(textOf(r, "R1"), c.R1);
        EXPECT_EQ(textOf(r, "L1"), c.L1);
        EXPECT_EQ(r.verdict, c.verdict);
        EXPECT_EQ(textOf(r, "A1"), c.verdict == 0 ? "√" : "○");
        EXPECT_EQ(textOf(r, "A2"), c.verdict == 1 ? "√" : "○");
        EXPECT_EQ(textOf(r, "A3"), c.verdict == 2 ? "√" : "○");
    }
    vision::resetState();
}

// The paragraphs of a written report, each its runs' texts joined, in
// document order; the package's content types and relations checked on the way.
QStringList reportParagraphs(const QString& path) {
    // Reads the zipped parts directly, so no word processor is needed to check the document.
    QStringList out;
    const auto types = officetest::zipEntry(path, "[Content_Types].xml");
    const auto rels = officetest::zipEntry(path, "_rels/.rels");
    const auto doc = officetest::zipEntry(path, "word/document.xml");
    // Without one of the three parts the test fails here and an empty list goes back; the code
    // below dereferences them without asking again.
    if (!types || !rels || !doc) {
        ADD_FAILURE() << "incomplete package " << path.toStdString();
        return out;
    }
    pugi::xml_document t;
    EXPECT_TRUE(t.load_buffer(types->constData(), size_t(types->size())));
    // A word processor finds the text through these two entries: the content type that declares
    // document.xml as the main part, and the package relation that points to it. A file lacking
    // either could hold the right paragraphs and still not open.
    EXPECT_TRUE(t.find_node([](const pugi::xml_node& n) {
        return std::string(n.name()) == "Override" &&
               std::string(n.attribute("PartName").value()) == "/word/document.xml" &&
               std::string(n.attribute("ContentType").value()).find("document.main+xml") != std::string::npos;
    }));
    pugi::xml_document r;
    EXPECT_TRUE(r.load_buffer(rels->constData(), size_t(rels->size())));
    EXPECT_TRUE(r.find_node([](const pugi::xml_node& n) {
        return std::string(n.attribute("Target").value()) == "word/document.xml" &&
               std::string(n.attribute("Type").value()).ends_with("/officeDocument");
    }));
    pugi::xml_document d;
    EXPECT_TRUE(d.load_buffer(doc->constData(), size_t(doc->size())));
    for (pugi::xpath_node p : d.select_nodes("//w:p")) {
        QString text;
        // One paragraph may be split over several runs, so the pieces are joined before anything
        // is compared. Empty paragraphs stay in the list and count for the indexes used by the
        // tests.
        for (pugi::xpath_node t : p.node().select_nodes(".//w:t"))
            text += QString::fromUtf8(t.node().text().get());
        out << text;
    }
    return out;
}

// The template's paragraphs with the report's texts in their places.
QStringList expectedParagraphs(const QStringList& t) {
    // The indexes follow the placeholder order, not the order on the page: t[6] to t[8], the
    // verdict marks, come before the left eye's values in the list but are printed near the end.
    // The wording around them is the template's, so a change there has to be repeated here.
    return {"儿童视力筛查报告单",
            "姓名：" + t[0] + "　　性别：" + t[1] + "　　出生日期：" + t[2] + "　　年龄：" + t[3],
            "检查项目", "右眼", "左眼",
            "视力", "视力：" + t[4], t[5], "视力：" + t[9], t[10],
            "屈光", t[11], t[12], t[13], t[14],
            "眼位", t[15], t[16],
            "筛查结论：",
            t[6] + "正常　　　" + t[7] + "可疑，建议定期复查　　　" + t[8] + "异常，建议到医院眼科进一步检查",
            "检查单位：" + t[17], "检查日期：" + t[18],
            "说明：本报告为视力筛查结果，仅供参考，不能代替医院的医学验光和眼科检查。"};
}

// Fixture for reports that are written to disk: it opens the local database, creates the walk-in
// table and takes over the opening of documents.
class VisionReportFile : public vision::testing::VisionTest {
protected:
    void SetUp() override {
        VisionTest::SetUp();
        openLocal();
        vision::createSjTable();
        // The hook captures this fixture, so TearDown must put the former one back before the
        // object goes away; otherwise a later test would call into a destroyed fixture.
        previousHook_ = platform::office::setOpenHook([this](const QString& path) {
            opened << path;
            return openAnswer;
        });
    }
    void TearDown() override {
        platform::office::setOpenHook(previousHook_);
        VisionTest::TearDown();
    }
    QString temp() const { return platform::appFolder() + "/appWeb/temp"; }
    // Stores one walk-in screening and returns its id. The values must be exactly eight, to fill
    // the twelve parameters with the four before them, in the order acuity, sphere, cylinder, eye
    // position, each right then left. A null variant as birthday stores NULL.
    int insertSj(const QString& name, const QStringList& values, const QVariant& birthday = "2019-03-01",
                 const QVariant& sex = 0) {
        platform::Params p = {name, birthday, sex, "2024-05-10 09:30:00"};
        for (const QString& v : values)
            p << v;
        localExec("INSERT INTO sj (sName, dBirthday, iSex, dCheckDate, iSmallId1, iSmallId2, iSmallId3, iSmallId4, "
                  "iSmallId5, iSmallId6, iSmallId7, iSmallId8) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                  p);
        // Takes the highest id as that of the row just added, which holds as long as ids grow and
        // nobody else writes to the table.
        return localScalar("SELECT max(id) FROM sj").toInt();
    }
    // The error window's text, or "" when none was shown.
    static void captureError(testsupport::ScriptedResponder& r, QString& text) {
        // Keeps a reference to the caller's text, so that text has to outlive the responder.
        // Rejecting the dialog lets the report function return; a dialog of another kind is closed
        // too but leaves the text empty.
        r.onDialog([&text](QDialog* d) {
            if (auto* w = qobject_cast<common::frmErr*>(d))
                text = w->reportText;
            d->reject();
        });
    }

    // Paths handed to the hook, in order, so a test can tell which documents were opened and how
    // often.
    QStringList opened;
    // The answer the hook gives the program; false plays a desktop that has no program for the
    // document.
    bool openAnswer = true;

private:
    platform::office::OpenHook previousHook_;
};

TEST_F(VisionReportFile, WalkInScreeningIsFilledIntoTheSharedCopy) {
    // Angle brackets, ampersand and quotes in the institution and the child's name must come back
    // unchanged from the XML, which shows they are escaped once when the document is filled.
    st().companyName = "沐城市妇幼保健院 <&> \"眼科\"";
    const int id = insertSj("Sage <小&明>", {"4.9+2", "5.0", "+1.50D", "-0.75d", "+0.75D", "0", "0", "1"});
    testsupport::ScriptedResponder r;
    // -7 is no verdict, so if it is still there afterwards the routine ended before setting one.
    int result = -7;
    // With -1 as second argument the report is written and opened; with 0, as in the next test,
    // only the verdict is worked out.
    EXPECT_EQ(vision::studentOneReport_sl_sj(id, -1, result), QString());
    EXPECT_EQ(result, 2);  // left sphere abnormal, left eye squint
    EXPECT_TRUE(r.dialogTitles.isEmpty());
    const QString copy = temp() + "/baobiao1.docx";
    EXPECT_EQ(opened, QStringList{copy});

    // The right eye is low (4.9) and the left abnormal in sphere and squinting, so the third
    // verdict mark is ticked. No birthday, sex or date was given, so the defaults of insertSj
    // apply: sex 0 prints as 女.
    const QStringList texts = {"Sage <小&明>", "女", "2019-3-1", "5岁2个月", "4.9", kAcuityLow, "○", "○", "√",
                               "5.0", kAcuityNormal, "球镜(S):+1.50 D，柱镜(C):0.75 D", kRefrNormal,
                               "球镜(S):-0.75 D，柱镜(C):0 D", kRefrAbnormal, kEyeNormal, kEyeSquint,
                               "沐城市妇幼保健院 <&> \"眼科\"", "2024-5-10"};
    EXPECT_EQ(reportParagraphs(copy), expectedParagraphs(texts));
    // The template itself is never changed.
    EXPECT_EQ(reportParagraphs(platform::appFolder() + "/appWeb/baobiao1.docx")[1],
              "姓名：studentname　　性别：sex　　出生日期：birthday　　年龄：age");
}

TEST_F(VisionReportFile, VerdictAloneWritesAndOpensNothingAndKeepsTheCallersLoop) {
    const int normal = insertSj("甲", {"5.0", "5.0", "1", "1", "0", "0", "0", "0"});
    const int empty = insertSj("乙", {"", "", "", "", "", "", "", ""});
    // The history list reads its rows through the shared set while it asks.
    st().dbRecordset.open("SELECT id FROM sj ORDER BY id", st().localConnection);
    testsupport::ScriptedResponder r;
    int result = -7;
    vision::studentOneReport_sl_sj(normal, 0, result);
    EXPECT_EQ(result, 0);
    vision::studentOneReport_sl_sj(empty, 0, result);
    EXPECT_EQ(result, -1);
    // The set must still be open on its first row: the verdict has to be read through another
    // recordset, or the list that asks for it would lose its place.
    ASSERT_TRUE(st().dbRecordset.isOpen());
    EXPECT_EQ(st().dbRecordset.field("id").toString().toInt(), normal);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(temp()));
    EXPECT_TRUE(r.dialogTitles.isEmpty());
    // Through the program's registry the verdict comes back as the text.
    vision::registerReports();
    QString text;
    // The third argument is the starting value. Getting "0" and not "-7" shows that the verdict
    // replaced it and came back as the returned text.
    ASSERT_TRUE(vision::callProcedure("studentOneReport_sl_sj", {normal, 0, -7}, &text));
    EXPECT_EQ(text, "0");
}

TEST_F(VisionReportFile, FailuresGoToTheErrorWindow) {
    const int id = insertSj("丙", {"4.8", "", "", "", "", "", "", ""});
    {
        // A null birthday ends the routine before the verdict.
        const int nullBirthday = insertSj("丁", {"", "", "", "", "", "", "", ""}, QVariant());
        testsupport::ScriptedResponder r;
        QString report;
        captureError(r, report);
        int result = -7;
        vision::studentOneReport_sl_sj(nullBirthday, 0, result);
        // The birthday is needed before any rating, so the caller's value is left untouched, and
        // the error text names the statement that was being worked on.
        EXPECT_EQ(result, -7);
        EXPECT_TRUE(report.startsWith("在mod_jk_tj2 的 studentOneReport_sl_sj()中发生如下错误：")) << report.toStdString();
        EXPECT_TRUE(report.contains("无效使用 Null"));
        EXPECT_TRUE(report.contains("[相关sql]select * from sj where id=?"));
    }
    {
        // The desktop has no program for the copy: it is written, and where
        // it lies is said; that is no error.
        openAnswer = false;
        testsupport::ScriptedResponder r;
        int result = -7;
        vision::studentOneReport_sl_sj(id, -1, result);
        // An acuity of 4.8 is abnormal at this age, so the verdict is 2 whether or not the
        // document can be opened.
        EXPECT_EQ(result, 2);
        EXPECT_TRUE(r.dialogTitles.isEmpty());
        EXPECT_EQ(r.texts(), QStringList{"没有找到可以打开文档的程序，报告保存在：" + temp() + "/baobiao1.docx"});
        EXPECT_TRUE(QFileInfo(temp() + "/baobiao1.docx").isFile());
        // Back to a desktop that opens documents, so that the next block differs only in the
        // missing template and folder.
        openAnswer = true;
    }
    {
        // No template, and no folder for the copies: the folder is made, the template missed.
        QDir(temp()).removeRecursively();
        QFile::remove(platform::appFolder() + "/appWeb/baobiao1.docx");
        testsupport::ScriptedResponder r;
        QString report;
        captureError(r, report);
        int result = -7;
        vision::studentOneReport_sl_sj(id, -1, result);
        // The verdict is set before the document is written, so the caller keeps it even though
        // the template is missing.
        EXPECT_EQ(result, 2);
        EXPECT_TRUE(report.contains("文件未找到")) << report.toStdString();
    }
}

// The report is still open in the word processor: its lock file beside it,
// and the copy left read-only as such a program holds it. The next report
// writes nothing and the error window says that the file is open and to
// close it, naming the file and its lock, with no word of the database;
// closed, the report is written.
TEST_F(VisionReportFile, AReportStillOpenInTheWordProcessorIsNamedAndNotWritten) {
    // Two children with different names, so the name in the shared copy tells which report was
    // written last.
    const int first = insertSj("丙", {"4.8", "", "", "", "", "", "", ""});
    const int second = insertSj("丁", {"5.0", "", "", "", "", "", "", ""});
    const QString copy = temp() + "/baobiao1.docx";
    int result = -7;
    {
        testsupport::ScriptedResponder r;
        vision::studentOneReport_sl_sj(first, -1, result);
        ASSERT_EQ(opened, QStringList{copy});
        ASSERT_TRUE(r.dialogTitles.isEmpty());
    }
    ASSERT_TRUE(reportParagraphs(copy).value(1).startsWith("姓名：丙"));
    // The two usual names for such a lock: one wraps the whole file name in ".~lock." and "#", the
    // other replaces its first two letters with "~$", which turns baobiao1.docx into
    // ~$obiao1.docx.
    const char* const locks[] = {".~lock.baobiao1.docx#", "~$obiao1.docx"};
    for (const char* lockName : locks) {
        SCOPED_TRACE(lockName);
        QFile lock(temp() + "/" + lockName);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.close();
        // Read-only as well as locked, so the copy cannot simply be written over; the message
        // still has to speak of the open file and not of a failed write.
        ASSERT_TRUE(QFile::setPermissions(copy, QFileDevice::ReadOwner));
        testsupport::ScriptedResponder r;
        testsupport::ErrorWindowSeen seen;
        testsupport::onErrorWindow(r, seen);
        result = -7;
        vision::studentOneReport_sl_sj(second, -1, result);
        EXPECT_EQ(result, 0);  // set before the document step
        EXPECT_EQ(seen.report, "在mod_jk_tj2 的 studentOneReport_sl_sj()中发生如下错误：\r\n"
                          "[错误描述]文件“" + copy + "”（它旁边有锁定文件“" + lockName +
                              "”）已经在别的程序中打开，不能写入新的内容。\r\n"
                          "\r\n"
                          "[排除方法] 请先在打开它的文字处理或表格软件中关闭上面的文件，然后再试一次。"
                          "如果已经关闭了还出现这个提示，请删除上面说的锁定文件后再试。\r\n");
        EXPECT_EQ(seen.note, "要写入的文件正被别的程序打开着，这不是数据库的问题。请按下面的方法关闭它，然后再试一次。");
        // No repair of the database may be offered, since the trouble lies in a file held by
        // another program.
        EXPECT_FALSE(seen.repairOffered);
        EXPECT_EQ(r.dialogTitles, QStringList{"错误报告"});
        // Still one, from the first report: a report that could not be written must not open the
        // old copy, which holds another child's name.
        EXPECT_EQ(opened.size(), 1);
        EXPECT_TRUE(reportParagraphs(copy).value(1).startsWith("姓名：丙"));
        // Lock and permissions are undone so that the second round meets its own lock alone, and
        // the copy can be removed after the loop.
        QFile::remove(lock.fileName());
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // A lock left behind by a word processor that ended without removing
    // it, beside a copy that is gone, holds nothing up.
    QFile stale(temp() + "/.~lock.baobiao1.docx#");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    ASSERT_TRUE(QFile::remove(copy));
    testsupport::ScriptedResponder r;
    vision::studentOneReport_sl_sj(second, -1, result);
    EXPECT_TRUE(r.dialogTitles.isEmpty());
    // The same path twice: once for the first child, once now, with none added by the two refused
    // reports between them.
    EXPECT_EQ(opened, (QStringList{copy, copy}));
    EXPECT_TRUE(reportParagraphs(copy).value(1).startsWith("姓名：丁"));
}

// Adds one class with two children and one session to the file fixture, for reports on
// kindergarten children.
class SessionReport : public VisionReportFile {
protected:
    void SetUp() override {
        VisionReportFile::SetUp();
        localExec("INSERT INTO classTab (id, sClassID, dCreateTime, dLeaveTime, iSequence, iStartClass, iXN) "
                  "VALUES (3, 'X01', '2023-09-01', '2026-07-15', 1, 1, 0)");
        localExec("INSERT INTO studentTab (id, sStudentID, sName, dBirthday, iSex, iC_id) VALUES "
                  "(57, '01', '李&lt;思彤', '2020-06-30', 0, 3), (58, '02', '张喆', '2019-01-08', 1, 3)");
        localExec("INSERT INTO checkBodyMainTab (id, dCheckTime, iType) VALUES (40000, '2024-05-10', 4)");
        // Loaded after the inserts, because the reports look up children and sessions in these
        // caches; rows added later are unknown to them until the next load.
        vision::loadClasses();
        vision::loadCheckSessions();
    }
    // Inserts a row on each call and replaces nothing, so a repeated item gives the report two
    // rows to choose from.
    void result(int child, int item, const QString& value) {
        localExec("INSERT INTO checkBodyAllTab (iMainID, iS_id, iSmallItemID, sValue) VALUES (40000, ?, ?, ?)",
                  {child, item, value});
    }
};

TEST_F(SessionReport, TheClassPrintWritesOneCopyPerChildAndTheGridTheSharedOne) {
    result(57, 12, "4.8");
    result(57, 11, "4.6");  // replaced by the row read after it
    result(57, 11, "4.9");
    result(57, 131, "+1.50D");
    result(57, 132, "");
    result(57, 147, "2");
    result(57, 9999, "多看远处");
    result(58, 12, "5.0");
    testsupport::ScriptedResponder r;
    // Here the third argument picks the file: -1 writes a copy that starts with the child's id, so
    // printing a class does not overwrite one report with the next, and 0 uses the shared copy. In
    // the walk-in report a 0 means that no document is written.
    vision::studentOneReport_sl(0, 57, -1);
    vision::studentOneReport_sl(0, 58, -1);
    vision::studentOneReport_sl(0, 58, 0);
    EXPECT_TRUE(r.dialogTitles.isEmpty());
    EXPECT_EQ(opened, QStringList({temp() + "/57baobiao1.docx", temp() + "/58baobiao1.docx",
                                   temp() + "/baobiao1.docx"}));
    // At 3 years 10 months an acuity of 4.8 is normal, though it is abnormal at five. The blank
    // cylinder beside a sphere makes the right refraction suspect, and the left eye position 2
    // alone brings the verdict to abnormal. The name keeps its "&lt;" as typed, and the text
    // stored under 9999 is not printed.
    const QStringList texts = {"李&lt;思彤", "女", "2020-6-30", "3岁10个月", "4.8", kAcuityNormal, "○", "○", "√",
                               "4.9", kAcuityNormal, "球镜(S):+1.50 D，柱镜(C): D", kRefrSuspect,
                               "球镜(S): D，柱镜(C): D", kRefrNone, kEyeNone, kEyeOther, "", "2024-5-10"};
    EXPECT_EQ(reportParagraphs(temp() + "/57baobiao1.docx"), expectedParagraphs(texts));
    EXPECT_EQ(reportParagraphs(temp() + "/baobiao1.docx")[1], "姓名：张喆　　性别：男　　出生日期：2019-1-8　　年龄：5岁4个月");
    EXPECT_FALSE(st().dbRecordset.isOpen());
}

TEST_F(SessionReport, AChildOrSessionTheProgramDoesNotHoldGetsNoReport) {
    localExec("INSERT INTO studentTab (id, sStudentID, sName, dBirthday, iSex, iC_id) VALUES "
              "(59, '03', '新来的', '2020-01-01', 1, 3)");  // not in the cache yet
    // In turn: a child added after the cache was loaded, child id 0, a session index past the
    // single one held, and a negative index. Each must end in the error window.
    for (const auto& [session, child] : {std::pair{0, 59}, std::pair{0, 0}, std::pair{1, 57}, std::pair{-1, 57}}) {
        testsupport::ScriptedResponder r;
        QString report;
        captureError(r, report);
        vision::studentOneReport_sl(session, child, 0);
        EXPECT_TRUE(report.startsWith("在mod_jk_tj2 的 studentOneReport_sl()中发生如下错误："))
            << session << "/" << child << report.toStdString();
    }
    // Checked once after all four calls: none may have opened a document or left a copy behind.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(temp() + "/baobiao1.docx"));
}

TEST(VisionReportTemplate, EveryPlaceholderOnceAndNoOtherTextHoldingOne) {
    const QString tpl = testsupport::sourceRoot() + "/appfolder/appWeb/baobiao1.docx";
    const QStringList paragraphs = reportParagraphs(tpl);
    const QString text = paragraphs.join("\n");
    // Counted without regard to case and inside longer words too, so a placeholder that also turns
    // up in the fixed wording is caught; filling it in would change that wording as well.
    for (const QString& p : vision::reportPlaceholders())
        EXPECT_EQ(text.count(p, Qt::CaseInsensitive), 1) << p.toStdString();
    // The shipped file is the parts kept beside the report's code.
    const QString parts = testsupport::sourceRoot() + "/vision/reports/template/";
    // Compared byte for byte, so after an edit to one of these parts the template has to be packed
    // again, or this test fails.
    for (const char* name : {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/_rels/document.xml.rels",
                             "word/styles.xml"}) {
        QFile f(parts + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(officetest::zipEntry(tpl, name), std::optional<QByteArray>(f.readAll())) << name;
    }
}

}  // namespace
