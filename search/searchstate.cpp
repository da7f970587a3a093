#include "search/searchstate.h"

namespace search {

bool isBlank(const QVariant& value) { return value.isNull() || value.toString().trimmed().isEmpty(); }

QString typedValue(const QVariant& value) { return value.isNull() ? QString() : value.toString().trimmed(); }

}  // namespace search
