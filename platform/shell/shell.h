#pragma once
#include <QString>
#include <QStringList>

// Starting outside programs, always with an argument list, never a shell string.
namespace platform::shell {

enum class Show { Normal, Hidden };

// Starts the program and returns at once; false when it cannot be started.
// Hidden: no terminal output of the program reaches ours.
bool start(const QString& program, const QStringList& arguments = {}, Show show = Show::Normal,
           const QString& workingFolder = QString());

// Runs the program to its end (or until timeoutMs) and returns its exit code;
// -1 when it could not be started or did not end in time.
int run(const QString& program, const QStringList& arguments = {}, int timeoutMs = 60000,
        const QString& workingFolder = QString());

}  // namespace platform::shell
