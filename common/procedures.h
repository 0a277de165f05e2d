#pragma once
#include <QHash>
#include <QString>
#include <functional>

namespace common {

// Procedures called by name (tree builders, page methods, the loaders that a
// start-up calls), looked up ignoring case. The module that owns a procedure
// registers it when the program starts.
class ProcedureRegistry {
public:
    using Procedure = std::function<QString()>;
    void add(const QString& name, Procedure p) { procs_.insert(name.toLower(), std::move(p)); }
    bool has(const QString& name) const { return procs_.contains(name.toLower()); }
    // Runs the procedure and returns its text; false when no such name.
    bool call(const QString& name, QString* result = nullptr) const {
        auto it = procs_.constFind(name.toLower());
        if (it == procs_.constEnd())
            return false;
        QString r = it.value()();
        if (result)
            *result = r;
        return true;
    }
    void clear() { procs_.clear(); }

private:
    QHash<QString, Procedure> procs_;
};

}  // namespace common
