#include "host/store/server/boundvalues.h"

namespace host::server {

namespace {

constexpr unsigned int kBoolOid = 16;
constexpr unsigned int kInt8Oid = 20;
constexpr unsigned int kFloat8Oid = 701;

}  // namespace

BoundValues::BoundValues(const QVariantList& values) {
  texts.reserve(values.size());
  for (const QVariant& value : values) {
    if (!value.isValid() || value.isNull()) {
      texts.emplace_back();
      types.push_back(0);
      continue;
    }
    switch (value.metaType().id()) {
      case QMetaType::Int:
      case QMetaType::LongLong:
      case QMetaType::UInt:
      case QMetaType::Short:
      case QMetaType::UShort:
      case QMetaType::Long:
        texts.push_back(QByteArray::number(value.toLongLong()));
        types.push_back(kInt8Oid);
        break;
      case QMetaType::Bool:
        texts.push_back(value.toBool() ? "true" : "false");
        types.push_back(kBoolOid);
        break;
      case QMetaType::Double:
        texts.push_back(QByteArray::number(value.toDouble(), 'g', 17));
        types.push_back(kFloat8Oid);
        break;
      default:
        texts.push_back(value.toString().toUtf8());
        types.push_back(0);
    }
  }
  for (qsizetype i = 0; i < values.size(); ++i) {
    const QVariant& value = values[i];
    pointers.push_back(!value.isValid() || value.isNull() ? nullptr : texts[size_t(i)].constData());
  }
}

}  // namespace host::server
