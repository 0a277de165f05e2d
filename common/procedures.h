#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace common {

// Things called by name (tree builders, page methods, windows that a tree
// node opens, the loaders that start-up calls), looked up ignoring case. The
// module that owns one registers it when the program starts; a name that
// nobody registered is simply not there.
template <typename F>
class NamedRegistry {
public:
    void add(const QString& name, F f) { items_.insert(name.toLower(), std::move(f)); }
    bool has(const QString& name) const { return items_.contains(name.toLower()); }
    const F* find(const QString& name) const {
        auto it = items_.constFind(name.toLower());
        return it == items_.constEnd() ? nullptr : &it.value();
    }
    void clear() { items_.clear(); }
    // The names registered, lower-cased, in no order.
    QStringList names() const { return items_.keys(); }

private:
    QHash<QString, F> items_;
};

// Procedures without arguments that return a text (a page, or nothing).
class ProcedureRegistry : public NamedRegistry<std::function<QString()>> {
public:
    // Runs the procedure; false when no such name.
    bool call(const QString& name, QString* result = nullptr) const {
        const auto* f = find(name);
        if (!f)
            return false;
        QString r = (*f)();
        if (result)
            *result = r;
        return true;
    }
};

// Page procedures that take arguments (texts, numbers, a pair list) and
// return a page, or an empty text when they show their own.
using PageProcedure = std::function<QString(const QVariantList&)>;
using PageProcedureRegistry = NamedRegistry<PageProcedure>;

// Windows opened modally from a tree node or a page.
using WindowRegistry = NamedRegistry<std::function<void()>>;

}  // namespace common
