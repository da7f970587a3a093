#pragma once
// Values bound to a statement's $1, $2, ... as libpq takes them: text forms with
// the parameter types a statement may leave to the server. Internal to the server
// store.

#include <QByteArray>
#include <QVariant>
#include <vector>

namespace host::server {

struct BoundValues {
  explicit BoundValues(const QVariantList& values);

  int count() const { return int(texts.size()); }
  std::vector<QByteArray> texts;
  std::vector<const char*> pointers;  // null for SQL NULL
  std::vector<unsigned int> types;    // bigint, boolean or double; 0 lets the server decide
};

}  // namespace host::server
