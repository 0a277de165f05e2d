#pragma once
#include "common/values.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>

// The diet analysis report "儿童膳食营养分析报告": a day's foods from the
// meal-entry grid against the child's reference intakes, scored, stored with
// the child's assessments and shown in the report pane.
namespace nutrition {

class frmSJ;

// One row of the meal-entry grid as the analysis reads it.
struct SurveyRow {
    QString foodText;   // the food cell's text
    QString foodId;     // its tag: the picked food's id, "" when none was picked
    QString gramsText;  // the quantity as shown
    double grams = 0;   // its value, 0 when empty or no number
};

// What the analysis reads of the main window.
struct DietSurveyInput {
    QString name;
    QDate birthday;
    QDate checkDate;
    QString ageText;
    QString sexText;
    int childId = 0;
    QList<SurveyRow> rows;
};

// Sums by food group (index DietGroup), in grams, kcal and g.
struct DietGroupSums {
    std::array<double, 5> grams{};
    std::array<double, 5> kcal{};
    std::array<double, 5> protein{};
    double animalFat = 0;
    double plantFat = 0;
    double carbohydrate = 0;
};

struct DietReport {
    QString page;
    // The day's 13 nutrient totals (protein, fat, carbohydrate, energy,
    // calcium, iron, zinc, phosphorus, vitamin A, B1, B2, niacin, vitamin C),
    // joined by ",".
    QString nutrientTotalsText;
    double score = 0;
    common::AgeArray ageYM{0, 0};
    int sexCode = 0;
};

// The rows of SWGrid and the child block.
DietSurveyInput readDietSurvey(const frmSJ& w);

// The whole report of a day, looked up in the food library on dbConnection.
// Failing statements throw.
DietReport buildDietReport(const DietSurveyInput& input);

// Section 三: energy shares of protein, fat (animal fat among it) and
// carbohydrate and the ratio of phosphorus to calcium, each deducting up to
// 10 points, which are added to deductionTotal.
QString dietSection3(const DietGroupSums& sums, double calciumTotal, double phosphorusTotal, double& deductionTotal);

// "获得膳食分析报告": checks the child block, builds the report, stores it
// as a diet survey of the child in checkTab and shows it in the report pane.
// A failure goes to the error window; then nothing is stored and the pane
// keeps its page.
void cmdSPFX_Click(frmSJ& w);

}  // namespace nutrition
