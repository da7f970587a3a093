#pragma once
// How a value is bound to a statement parameter, told by its type alone, so that
// every store binds the same value alike: integers (and the smaller integer types)
// as integers, a bool as a boolean, a double as a real, anything else as its text.
// An invalid or null value is SQL NULL. A store maps the kinds onto its client's
// own parameter types.

#include <QVariant>

namespace host {

enum class BoundKind { Null, Integer, Boolean, Real, Text };

inline BoundKind boundKind(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return BoundKind::Null;
  switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
      return BoundKind::Integer;
    case QMetaType::Bool:
      return BoundKind::Boolean;
    case QMetaType::Double:
      return BoundKind::Real;
    default:
      return BoundKind::Text;
  }
}

}  // namespace host
