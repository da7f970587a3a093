#pragma once
// The SQL of the folder store: SQLite, with the text functions that Database
// registers on every connection (quennet_fold, quennet_match; database.h), lists
// bound as one JSON array read through json_each, and each input table ATTACHed
// under a schema of its own, its records in the table "records". Internal to the
// folder store.

#include "host/store/sqldialect.h"

namespace host {

class FolderDialect final : public SqlDialect {
 public:
  static const FolderDialect& instance();

  QString quoteIdentifier(const QString& name) const override;
  QString fold(const QString& expression) const override;
  QString matchesPattern(const QString& expression) const override;
  QString numberAsText(const QString& expression) const override;
  QString inBoundList(const QString& expression) const override;
  QVariant boundList(const QVariantList& values) const override;
  QString recordsOf(const QString& schema) const override;
};

}  // namespace host
