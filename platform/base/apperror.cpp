#include "platform/base/apperror.h"

namespace platform {

AppError::AppError(long number, QString source, QString description, QString sqlState)
    : number_(number), source_(std::move(source)), description_(std::move(description)),
      sqlState_(std::move(sqlState)), what_(description_.toStdString()) {}

}  // namespace platform
