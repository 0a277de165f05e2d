#pragma once
#include <QString>

namespace platform {
class AppError;
}

namespace nutrition {

// Flag value that opens the error window (the error handlers pass it).
inline constexpr int showErrorWindow = -1;

// Reports an error that a routine's handler caught: with showForm exactly -1
// the modal error window "错误报告" (no repair button; its text names the
// module and procedure, the description and lastSql), any other flag a
// message box with the description. Then the three shared result sets are
// closed. Never throws: a failure inside ends the report quietly.
void reportError(const QString& description, const QString& source, const QString& procName,
                 const QString& moduleName, int showForm);
void reportError(const platform::AppError& e, const QString& procName, const QString& moduleName,
                 int showForm = showErrorWindow);

}  // namespace nutrition
