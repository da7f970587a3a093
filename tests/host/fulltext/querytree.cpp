#include "querytree.h"

#include <QStringList>

namespace host::testing {

using namespace host::fulltext;

namespace {

QString wordText(const Word& word) {
  switch (word.kind) {
    case Word::Kind::Exact:
      return word.text;
    case Word::Kind::Prefix:
      return word.text + QLatin1Char('*');
    case Word::Kind::Pattern:
      return QLatin1Char('{') + word.text + QLatin1Char('}');
  }
  return {};
}

QString fieldsText(FieldSet fields) {
  if (fields == kAllFields) return {};
  QStringList names;
  for (const IndexFieldInfo& info : indexFields())
    if (fields & fieldBit(info.field)) names.append(QString::fromLatin1(info.column));
  return QLatin1Char('@') + names.join(QLatin1Char('+'));
}

QString rangeEnd(qint64 value, qint64 open) { return value == open ? QString() : QString::number(value); }

}  // namespace

QString queryTree(const Node& node) {
  QStringList parts;
  for (const Node& child : node.children) parts.append(queryTree(child));
  switch (node.kind) {
    case Node::Kind::Words: {
      QStringList words;
      for (const Word& word : node.words) words.append(wordText(word));
      const QString text = words.join(QLatin1Char(' '));
      return (words.size() > 1 ? QLatin1Char('"') + text + QLatin1Char('"') : text) + fieldsText(node.fields);
    }
    case Node::Kind::Near:
      return QStringLiteral("(%1/%2 %3)%4")
          .arg(node.ordered ? QStringLiteral("pre") : QStringLiteral("w"))
          .arg(node.distance)
          .arg(parts.join(QLatin1Char(' ')), fieldsText(node.fields));
    case Node::Kind::And:
      return QStringLiteral("(AND %1)").arg(parts.join(QLatin1Char(' ')));
    case Node::Kind::Or:
      return QStringLiteral("(OR %1)").arg(parts.join(QLatin1Char(' ')));
    case Node::Kind::Not:
      return QStringLiteral("(NOT %1)").arg(parts.join(QLatin1Char(' ')));
    case Node::Kind::Dates:
      return QStringLiteral("date[%1..%2]").arg(rangeEnd(node.first, kFirstDate), rangeEnd(node.last, kLastDate));
    case Node::Kind::Ids:
      return QStringLiteral("id[%1..%2]").arg(rangeEnd(node.first, kFirstId), rangeEnd(node.last, kLastId));
  }
  return {};
}

}  // namespace host::testing
