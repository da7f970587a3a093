/*
 * Turns a list of values into three parallel arrays for libpq, where index 0 belongs to $1.
 */
#include "host/store/server/boundvalues.h"

#include "host/store/boundkind.h"

namespace host::server {

namespace {

constexpr unsigned int kBoolOid = 16;
constexpr unsigned int kInt8Oid = 20;
constexpr unsigned int kFloat8Oid = 701;

}  // namespace

BoundValues::BoundValues(const QVariantList& values) {
  texts.reserve(values.size());
  for (const QVariant& value : values) {
    switch (boundKind(value)) {
      case BoundKind::Null:
        texts.emplace_back();
        types.push_back(0);
        break;
      case BoundKind::Integer:
        texts.push_back(QByteArray::number(value.toLongLong()));
        types.push_back(kInt8Oid);
        break;
      case BoundKind::Boolean:
        texts.push_back(value.toBool() ? "true" : "false");
        types.push_back(kBoolOid);
        break;
      case BoundKind::Real:
        // With 17 significant digits a double survives the trip through text unchanged: 0.1 goes
        // out as 0.10000000000000001.
        texts.push_back(QByteArray::number(value.toDouble(), 'g', 17));
        types.push_back(kFloat8Oid);
        break;
      case BoundKind::Text:
        texts.push_back(value.toString().toUtf8());
        types.push_back(0);
    }
  }
  // The pointers lead into texts and hold only while texts is left unchanged. An empty text still
  // gets a pointer to its terminating zero, so it arrives as an empty string and not as NULL.
  for (qsizetype i = 0; i < values.size(); ++i) {
    const QVariant& value = values[i];
    pointers.push_back(!value.isValid() || value.isNull() ? nullptr : texts[size_t(i)].constData());
  }
}

}  // namespace host::server
