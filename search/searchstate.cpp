/*
 * Decides whether a criterion was filled in: a text of spaces is blank, the number 0 is not.
 */
#include "search/searchstate.h"

namespace search {

bool isBlank(const QVariant& value) { return value.isNull() || value.toString().trimmed().isEmpty(); }

}  // namespace search
