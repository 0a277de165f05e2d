#pragma once
#include <QString>

// The vision notation of the local file (appParamTab row iSLModel): 0 the
// five-point logarithmic notation, 1 the decimal one. The acuity grader reads
// it from slModel, which a store changes at once.
namespace vision {

// The settings page with the notation choice, the option of the current
// slModel selected; "" after reporting a failure.
QString editiSLModel();

// Stores value as the notation: the row is found by its key ignoring case,
// as the start-up reads it, and updated, or inserted when there is none; then
// slModel takes the value and "更新成功！" is shown. A failure is reported and
// leaves slModel as it was.
void updateSLModel(int value);

// Registers both for the page windows and the report window.
void registerSLModel();

}  // namespace vision
