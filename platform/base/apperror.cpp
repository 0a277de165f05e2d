#include "platform/base/apperror.h"

namespace platform {

AppError::AppError(long number, QString source, QString description, QString sqlState)
    : number_(number), source_(std::move(source)), description_(std::move(description)),
      sqlState_(std::move(sqlState)), what_(description_.toStdString()) {}

AppError AppError::withDescription(QString description) const {
    AppError e = *this;
    e.description_ = std::move(description);
    e.what_ = e.description_.toStdString();
    return e;
}

}  // namespace platform
