#pragma once
#include "platform/base/apperror.h"

#include <QList>

namespace vision {

// A list read by index as the program's arrays are: list(i) outside the list
// raises the subscript error instead of reading past its end.
template <typename T>
class CheckedList : public QList<T> {
public:
    using QList<T>::QList;
    CheckedList() = default;
    CheckedList(const QList<T>& other) : QList<T>(other) {}

    T& operator()(qsizetype i) {
        check(i);
        return (*this)[i];
    }
    const T& operator()(qsizetype i) const {
        check(i);
        return this->at(i);
    }
    // The highest index, -1 for an empty list.
    qsizetype upperBound() const { return this->size() - 1; }

private:
    void check(qsizetype i) const {
        if (i < 0 || i >= this->size())
            throw platform::AppError(platform::errSubscript, QStringLiteral("vision"), QStringLiteral("下标越界"));
    }
};

}  // namespace vision
