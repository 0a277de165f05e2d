#pragma once
#include <QString>

namespace clinic {

// The pages of the installation-wide parameters kept in appParamTab: the
// hospital name, the growth standard, the malnutrition method, the vision
// notation and the report remark. Page builders return the page; the update
// actions store the row (inserting it when it is missing), change the
// program-wide value and show their result. A failing statement is reported
// and leaves both the page and the value as they were.
QString editHistolName();
void updateHistolName(const QString& sParamValue);
QString editiWHModel();
void updateiWHModel(int value);
void updateiYingYangModel(int value);
QString editiSLModel();
void updateSLModel(int value);
QString editTJReportInfo();
void updateTJReportInfo(const QString& sParamValue);

// Registers the procedures above with the page procedures by their names.
void registerSettingsPages();

}  // namespace clinic
