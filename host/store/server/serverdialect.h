#pragma once
// The SQL of a server catalogue (sqldialect.h): identifiers quoted as PostgreSQL
// quotes them, the case fold and the ".." match as the catalogue's own functions
// (textfolding.h, named with their schema since the search path is empty), a long
// list of values bound as one array, and an input table reached by its qualified
// name. Statements are written with "?" as the other layers write them; the store
// numbers them ($1, $2, ...) when it runs them (numberedParameters).

#include <QString>

#include "host/store/sqldialect.h"

namespace host::server {

class ServerDialect final : public SqlDialect {
 public:
  // functionsSchema: the catalogue schema that holds quennet_fold and quennet_match.
  explicit ServerDialect(QString functionsSchema);

  QString quoteIdentifier(const QString& name) const override;
  QString fold(const QString& expression) const override;
  QString matchesPattern(const QString& expression) const override;
  QString numberAsText(const QString& expression) const override;
  QString inBoundList(const QString& expression) const override;
  QVariant boundList(const QVariantList& values) const override;
  // schema is the qualified, quoted name of the input table.
  QString recordsOf(const QString& schema) const override;

  // quennet_contains(expression, ?): the folded text holds the folded part as it stands.
  QString contains(const QString& expression) const;
  // The qualified name of one of the catalogue's functions.
  QString function(const QString& name) const;

 private:
  QString functions_;  // quoted
};

// sql with each "?" outside quotes ('...', "...") written as $1, $2, ... in order.
QString numberedParameters(const QString& sql);

}  // namespace host::server
