/*
 * Builds the statement by treating each image row as a node and joining nodes that share an
 * example element into groups. run resolves the field names, numbers the nodes, forms the groups
 * and has translateGroup write the parts of one SELECT for each. mergeAnswer then checks that
 * later groups fit the answer of the first, and the SELECTs are joined with UNION. Parameters are
 * collected in the order in which their conditions appear in the SQL, so changing one order means
 * changing the other.
 */
#include "host/qbe/internal/qbetranslator.h"

#include <QMap>
#include <numeric>

#include "host/criteria/criterion.h"

namespace host::qbe {

namespace {

// One row of one image: a record of that image's table in the join.
struct Node {
  int image = 0;
  int row = 0;
};

// Where an example element stands.
struct Occurrence {
  int node = 0;
  int field = 0;  // field position in the image
};

// Disjoint sets over the node numbers: each node starts as its own root, and two nodes are in the
// same group when find gives the same root. After tie(0, 2) and tie(0, 3), nodes 0, 2 and 3 all
// have root 3.
class Groups {
 public:
  explicit Groups(int count) : parent_(count) { std::iota(parent_.begin(), parent_.end(), 0); }
  // Stores the root it finds as the direct parent, which shortens later lookups; hence it is not
  // const.
  int find(int n) { return parent_[n] == n ? n : parent_[n] = find(parent_[n]); }
  // Links root to root, so whole groups merge. Tying nodes that are already together changes
  // nothing.
  void tie(int a, int b) { parent_[find(a)] = find(b); }

 private:
  std::vector<int> parent_;
};

// Whatever is not Alpha counts as a number, both for ties and for matching the answers of two
// groups.
bool isNumber(FieldType type) { return type != FieldType::Alpha; }

// The SQL of one group: its checked fields, tables and conditions.
struct GroupSql {
  // columns[i] and checked[i] describe the same answer column.
  QStringList columns;
  QList<FieldDef> checked;  // answer fields, named as they go into the answer
  QStringList tables;
  QStringList conditions;
  QVariantList parameters;
};

// Serves one translation: it keeps references to the caller's arguments, which must outlive it,
// and run adds to members that are not cleared, so it is to be called once.
class Translator {
 public:
  Translator(const QbeQuery& query, const QList<int>& imageInputs, const QList<QbeInput>& inputs,
             const SqlDialect& dialect)
      : query_(query), imageInputs_(imageInputs), inputs_(inputs), dialect_(dialect) {}

  bool run(QbeStatement* out, Status* error);

 private:
  const TableStructure& structureOf(int image) const { return inputs_[imageInputs_[image]].structure; }
  // Valid only after resolveFields has filled fieldIndex_.
  const FieldDef& fieldOf(int image, int field) const { return structureOf(image).fields[fieldIndex_[image][field]]; }
  // Uses the name from the table's structure, not the spelling in the query. The alias keeps two
  // rows of the same table apart.
  QString columnOf(int aliasNumber, int image, int field) const {
    return QStringLiteral("t%1.").arg(aliasNumber) + dialect_.quoteIdentifier(fieldOf(image, field).name);
  }
  const QbeCell& cellOf(const Node& node, int field) const { return query_.images[node.image].rows[node.row][field]; }

  bool resolveFields(Status* error);
  bool translateGroup(const QList<int>& members, GroupSql* out, Status* error);
  bool mergeAnswer(const GroupSql& group, int line, QList<FieldDef>* answer, Status* error) const;

  const QbeQuery& query_;
  const QList<int>& imageInputs_;
  const QList<QbeInput>& inputs_;
  const SqlDialect& dialect_;
  QList<QList<int>> fieldIndex_;  // [image][field] -> position in the table's structure
  // The position in this list is the node number used by Occurrence, Groups and aliasOf.
  QList<Node> nodes_;
  // Lower-casing makes "_Join1" and "_join1" the same element.
  QMap<QString, QList<Occurrence>> examples_;  // by lower-case name
};

bool Translator::resolveFields(Status* error) {
  for (int i = 0; i < query_.images.size(); ++i) {
    const QbeTableImage& image = query_.images[i];
    QList<int> indexes;
    for (int f = 0; f < image.fields.size(); ++f) {
      const int index = structureOf(i).fieldIndex(image.fields[f]);
      if (index < 0) {
        *error = {StatusCode::NotFound, QStringLiteral("Line %1: table %2 has no field %3")
                                            .arg(image.fieldLines[f])
                                            .arg(image.tableName, image.fields[f])};
        return false;
      }
      indexes << index;
    }
    fieldIndex_ << indexes;
  }
  return true;
}

// Goes through the group's rows for checked fields and criteria, then adds the equalities that tie
// the rows. Members are node numbers, and no tie may lead out of the group.
bool Translator::translateGroup(const QList<int>& members, GroupSql* out, Status* error) {
  GroupSql group;
  QMap<int, int> aliasOf;  // node -> alias number
  for (int a = 0; a < members.size(); ++a) {
    const Node& node = nodes_[members[a]];
    // Alias numbers start again at t0 in each group, as each group is a SELECT of its own.
    aliasOf.insert(members[a], a);
    group.tables
        << QStringLiteral("%1 AS t%2").arg(dialect_.recordsOf(inputs_[imageInputs_[node.image]].schema)).arg(a);
    const QbeTableImage& image = query_.images[node.image];
    for (int f = 0; f < image.fields.size(); ++f) {
      const QbeCell& cell = cellOf(node, f);
      const FieldDef& def = fieldOf(node.image, f);
      const QString column = columnOf(a, node.image, f);
      // Check and criterion are independent: an unchecked field can still restrict the records,
      // and a checked one may have no criterion.
      if (cell.check) {
        group.columns << column;
        group.checked << def;
      }
      if (cell.criterion.isEmpty()) continue;
      SqlCondition condition;
      Status reason;
      if (!translateCriterion(cell.criterion, column, def.type, dialect_, &condition, &reason)) {
        *error = {reason.code(),
                  QStringLiteral("Line %1: %2 %3: %4").arg(cell.line).arg(image.tableName, def.name, reason.message())};
        return false;
      }
      // An empty condition is left out, since it would put a bare AND into the WHERE clause.
      if (condition.sql.isEmpty()) continue;
      group.conditions << condition.sql;
      // Added right with its condition to keep both in the same order. The ties below add
      // conditions but no parameters.
      group.parameters << condition.parameters;
    }
  }

  // Fields that share an example element hold equal values.
  for (auto it = examples_.cbegin(); it != examples_.cend(); ++it) {
    const QList<Occurrence>& places = it.value();
    // run has tied all places of an element together, so testing the first one tells whether the
    // element belongs to this group.
    if (!aliasOf.contains(places.first().node)) continue;
    const Occurrence& anchor = places.first();
    const Node& anchorNode = nodes_[anchor.node];
    const FieldDef& anchorField = fieldOf(anchorNode.image, anchor.field);
    const QString anchorColumn = columnOf(aliasOf[anchor.node], anchorNode.image, anchor.field);
    // Each later place is compared with the first: three places give two equalities, such as t0.A
    // = t1.B and t0.A = t2.C. An element used once gives none. Two places in one row compare two
    // fields of the same record.
    for (qsizetype p = 1; p < places.size(); ++p) {
      const Node& node = nodes_[places[p].node];
      const FieldDef& field = fieldOf(node.image, places[p].field);
      const QString column = columnOf(aliasOf[places[p].node], node.image, places[p].field);
      if (isNumber(anchorField.type) != isNumber(field.type)) {
        const QbeCell& cell = cellOf(node, places[p].field);
        *error = {StatusCode::InvalidValue,
                  QStringLiteral("Line %1: example element %2 ties %3 %4 (%5) to %6 %7 (%8)")
                      .arg(cell.line)
                      .arg(cell.example, query_.images[anchorNode.image].tableName, anchorField.name,
                           fieldTypeName(anchorField.type), query_.images[node.image].tableName, field.name,
                           fieldTypeName(field.type))};
        return false;
      }
      // The check above ensures that both sides are of the same kind, so one type decides. Text is
      // folded on both sides to make the comparison ignore case.
      group.conditions << (isNumber(field.type)
                               ? QStringLiteral("%1 = %2").arg(anchorColumn, column)
                               : QStringLiteral("%1 = %2").arg(dialect_.fold(anchorColumn), dialect_.fold(column)));
    }
  }

  // The answer names a field once: a second ID becomes ID_1.
  QStringList used;
  // Three fields named ID become ID, ID_1 and ID_2: the number rises until the name is unused. A
  // table field really named ID_1 that comes after two IDs becomes ID_1_1. Only the answer's
  // structure is renamed; the SELECT list stays as it is.
  for (FieldDef& def : group.checked) {
    QString name = def.name;
    for (int n = 1; used.contains(name, Qt::CaseInsensitive); ++n) name = def.name + QStringLiteral("_%1").arg(n);
    used << name;
    def.name = name;
  }
  *out = group;
  return true;
}

// Compares by position because UNION pairs columns by position, so groups checking A, B and B, A
// do not match. When they do match, the answer's fields are widened to hold the values of both.
bool Translator::mergeAnswer(const GroupSql& group, int line, QList<FieldDef>* answer, Status* error) const {
  const auto names = [](const QList<FieldDef>& fields) {
    QStringList list;
    for (const FieldDef& field : fields) list << field.name;
    return list.join(QStringLiteral(", "));
  };
  bool same = group.checked.size() == answer->size();
  // The test of same in the loop condition keeps a difference in size from indexing past the
  // shorter list.
  for (qsizetype i = 0; same && i < answer->size(); ++i) {
    same = group.checked[i].name.compare((*answer)[i].name, Qt::CaseInsensitive) == 0 &&
           isNumber(group.checked[i].type) == isNumber((*answer)[i].type);
  }
  if (!same) {
    *error = {StatusCode::Syntax,
              QStringLiteral("Line %1: rows that are not tied by example elements check different fields (%2; %3)")
                  .arg(line)
                  .arg(names(*answer), names(group.checked))};
    return false;
  }
  for (qsizetype i = 0; i < answer->size(); ++i) {
    FieldDef& field = (*answer)[i];
    const FieldDef& other = group.checked[i];
    if (field.type == FieldType::Alpha) {
      // Alpha fields of size 10 and 25 give 25, so values from either group fit.
      field.size = std::max(field.size, other.size);
    } else if (other.type == FieldType::LongInteger) {
      field.type = FieldType::LongInteger;  // a Short and a Long Integer: the wider
    }
  }
  return true;
}

bool Translator::run(QbeStatement* out, Status* error) {
  if (!resolveFields(error)) return false;

  // Nodes are numbered image by image and row by row; this order carries through to the aliases,
  // the groups and the answer's columns.
  for (int i = 0; i < query_.images.size(); ++i) {
    for (int r = 0; r < query_.images[i].rows.size(); ++r) {
      const int node = static_cast<int>(nodes_.size());
      nodes_ << Node{i, r};
      for (int f = 0; f < query_.images[i].fields.size(); ++f) {
        const QString& example = query_.images[i].rows[r][f].example;
        if (!example.isEmpty()) examples_[example.toLower()] << Occurrence{node, f};
      }
    }
  }
  Groups groups(static_cast<int>(nodes_.size()));
  // Tying each place to the first is enough, because ties carry over: if rows 0 and 1 share one
  // element and rows 1 and 2 another, all three form one group.
  for (const QList<Occurrence>& places : examples_) {
    for (qsizetype p = 1; p < places.size(); ++p) groups.tie(places.first().node, places[p].node);
  }
  QList<QList<int>> members;
  QMap<int, int> groupOfRoot;
  // Which node becomes the root depends on the order of the ties, so groups are numbered by their
  // first row instead. That keeps the SELECTs in the order of the query text.
  for (int n = 0; n < nodes_.size(); ++n) {
    const int root = groups.find(n);
    if (!groupOfRoot.contains(root)) {
      groupOfRoot.insert(root, static_cast<int>(members.size()));
      members << QList<int>();
    }
    members[groupOfRoot[root]] << n;
  }

  QStringList selects;
  QbeStatement statement;
  QList<FieldDef> answer;
  for (qsizetype g = 0; g < members.size(); ++g) {
    GroupSql group;
    if (!translateGroup(members[g], &group, error)) return false;
    const Node& first = nodes_[members[g].first()];
    // Field 0 exists because parseBlock refuses an image without fields.
    const int line = cellOf(first, 0).line;
    if (group.checked.isEmpty()) {
      *error = {StatusCode::Syntax,
                QStringLiteral("Line %1: this row of %2 checks no field and is tied to no row that does")
                    .arg(line)
                    .arg(query_.images[first.image].tableName)};
      return false;
    }
    // The first group gives the answer its field names; later ones must agree with them and can
    // only widen the types.
    if (g == 0) {
      answer = group.checked;
    } else if (!mergeAnswer(group, line, &answer, error)) {
      return false;
    }
    // DISTINCT is needed only for a single SELECT, as UNION already removes duplicates from the
    // combined result.
    QString select = QStringLiteral("SELECT %1%2 FROM %3")
                         .arg(members.size() == 1 ? QStringLiteral("DISTINCT ") : QString(),
                              group.columns.join(QStringLiteral(", ")), group.tables.join(QStringLiteral(", ")));
    if (!group.conditions.isEmpty())
      select += QStringLiteral(" WHERE ") + group.conditions.join(QStringLiteral(" AND "));
    selects << select;
    // Must follow the order of selects, so that the parameters of the first SELECT come first in
    // the joined statement.
    statement.parameters << group.parameters;
  }
  // Sorts by column position, as in "ORDER BY 1, 2" for two fields. This orders the whole UNION,
  // where the table aliases of the single SELECTs cannot be used, and works even when two columns
  // have the same name.
  QStringList order;
  for (qsizetype i = 0; i < answer.size(); ++i) order << QString::number(i + 1);
  statement.sql =
      selects.join(QStringLiteral(" UNION ")) + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
  statement.answer.fields = answer;
  statement.answer.keyKind = KeyKind::None;
  *out = statement;
  return true;
}

}  // namespace

bool translateQuery(const QbeQuery& query, const QList<int>& imageInputs, const QList<QbeInput>& inputs,
                    const SqlDialect& dialect, QbeStatement* out, Status* error) {
  return Translator(query, imageInputs, inputs, dialect).run(out, error);
}

}  // namespace host::qbe
