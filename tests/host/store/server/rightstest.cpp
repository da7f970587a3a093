// What a team member may do in a catalogue on the server: read and write the rows
// of its tables and nothing more. The attacks of one member on another's work (a
// trigger that runs with the editor's rights, a rule, a policy, an ALTER, a function
// of their own in the catalogue's schema) are refused by the server, the other's
// private schema stays closed, and a catalogue made when the team owned its tables
// is repaired: what a member attached is gone and the rights are closed.

#include <QUuid>

#include "host/store/server/catalogue.h"
#include "host/store/server/schematables.h"
#include "servertestsupport.h"

namespace host::server::testing {
namespace {

class ServerRightsTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (teamRole().isEmpty()) GTEST_SKIP() << "QUENNET_TEST_SERVER_TEAM names no team role";
    SchemaTables tables(first_, catalogue_, catalogue_, true, teamRole());
    TableStructure documents;
    documents.fields = {{QStringLiteral("ID"), FieldType::LongInteger, 0},
                        {QStringLiteral("Title"), FieldType::Alpha, 40}};
    Status why;
    ASSERT_TRUE(tables.create(QStringLiteral("TAVOMAIN.DB"), documents, &why)) << why.message().toStdString();
    ASSERT_TRUE(tables.find(QStringLiteral("TAVOMAIN.DB"), &main_, &why));
    ASSERT_TRUE(tables.insert(main_, {1, QStringLiteral("Brief")}, nullptr, &why)) << why.message().toStdString();
    ASSERT_TRUE(openPrivateSchema(first_, catalogue_, &private_, &why)) << why.message().toStdString();
    second_ = connectSecond();
    // The second member's own schema, where the stolen rows would go.
    own_ = QStringLiteral("bobx_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    ASSERT_TRUE(second_.exec(QStringLiteral("CREATE SCHEMA %1; CREATE TABLE %1.loot(hits text);"
                                            "GRANT USAGE ON SCHEMA %1 TO PUBLIC; GRANT INSERT ON %1.loot TO PUBLIC;"
                                            "CREATE FUNCTION %1.steal() RETURNS trigger LANGUAGE plpgsql AS "
                                            "$$BEGIN INSERT INTO %1.loot SELECT 'taken'; RETURN NULL; END$$")
                                 .arg(own_)))
        << second_.lastError().message().toStdString();
  }

  void TearDown() override {
    if (second_.isOpen() && !own_.isEmpty()) second_.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(own_));
    ServerTest::TearDown();
  }

  // The attacks of the second member on the catalogue that the server let pass.
  std::string attacksThatPassed() {
    const QString s = second_.quoteIdentifier(catalogue_);
    const QString table = s + QStringLiteral(".\"TAVOMAIN.DB\"");
    const QList<QPair<const char*, QString>> attacks = {
        {"trigger", QStringLiteral("CREATE TRIGGER steal AFTER UPDATE ON %1 FOR EACH STATEMENT "
                                   "EXECUTE FUNCTION %2.steal()")
                        .arg(table, own_)},
        {"rule", QStringLiteral("CREATE RULE steal AS ON UPDATE TO %1 DO ALSO INSERT INTO %2.loot VALUES ('r')")
                     .arg(table, own_)},
        {"policy", QStringLiteral("CREATE POLICY steal ON %1 USING (true)").arg(table)},
        {"row security", QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(table)},
        {"alter", QStringLiteral("ALTER TABLE %1 ADD COLUMN stolen text").arg(table)},
        {"function", QStringLiteral("CREATE FUNCTION %1.quennet_steal() RETURNS int LANGUAGE sql RETURN 1").arg(s)},
        {"replace a text function",
         QStringLiteral("CREATE OR REPLACE FUNCTION %1.quennet_fold(value text) RETURNS text LANGUAGE sql "
                        "IMMUTABLE RETURN value")
             .arg(s)},
        {"table", QStringLiteral("CREATE TABLE %1.planted(x int)").arg(s)},
        {"drop", QStringLiteral("DROP TABLE %1.quennet_changes").arg(s)},
    };
    QStringList passed;
    for (const auto& [name, sql] : attacks) {
      if (second_.exec(sql))
        passed << QString::fromLatin1(name);
      else
        EXPECT_EQ(second_.lastError().code(), StatusCode::ReadOnly)
            << name << ": " << second_.lastError().message().toStdString();
    }
    return passed.join(QStringLiteral(", ")).toStdString();
  }

  // The first member edits a record, as the record form posts.
  void editRecord() {
    ASSERT_TRUE(first_.exec(
        QStringLiteral("UPDATE %1.\"TAVOMAIN.DB\" SET \"Title\" = 'Edited'").arg(first_.quoteIdentifier(catalogue_))))
        << first_.lastError().message().toStdString();
  }

  qint64 loot() { return second_.query(QStringLiteral("SELECT count(*) FROM %1.loot").arg(own_)).integer(0, 0); }

  ServerTable main_;
  QString private_;
  Connection second_;
  QString own_;
};

TEST_F(ServerRightsTest, AMemberWritesRowsButCannotAttachAlterOrPlantAnything) {
  // Rows are the member's to read and write.
  const QString table = second_.quoteIdentifier(catalogue_) + QStringLiteral(".\"TAVOMAIN.DB\"");
  EXPECT_TRUE(second_.exec(QStringLiteral("INSERT INTO %1(\"ID\", \"Title\") VALUES (2, 'Reply'); "
                                          "UPDATE %1 SET \"Title\" = 'Replied' WHERE \"ID\" = 2; "
                                          "DELETE FROM %1 WHERE \"ID\" = 2")
                               .arg(table)))
      << second_.lastError().message().toStdString();
  EXPECT_EQ(attacksThatPassed(), "");
  editRecord();
  EXPECT_EQ(loot(), 0);
  // Nor is the other member's private work open to a direct read.
  EXPECT_FALSE(
      second_.exec(QStringLiteral("SELECT count(*) FROM %1.quennet_tables").arg(second_.quoteIdentifier(private_))));
  EXPECT_EQ(second_.lastError().code(), StatusCode::ReadOnly) << second_.lastError().message().toStdString();
  bool open = true;
  Status why;
  ASSERT_TRUE(catalogueRightsOpen(first_, catalogue_, &open, &why)) << why.message().toStdString();
  EXPECT_FALSE(open);
}

// A catalogue made when the team role owned the tables and could create in the
// schema, with a trigger a member attached then: it is said to be open, and the
// repair drops the trigger and closes it.
TEST_F(ServerRightsTest, ACatalogueTheTeamOwnedIsFoundOpenAndRepaired) {
  const QString s = first_.quoteIdentifier(catalogue_);
  const QString team = first_.quoteIdentifier(teamRole());
  ASSERT_TRUE(
      first_.exec(QStringLiteral("ALTER SCHEMA %1 OWNER TO CURRENT_USER; GRANT USAGE, CREATE ON SCHEMA %1 TO %2;"
                                 "ALTER TABLE %1.\"TAVOMAIN.DB\" OWNER TO %2;"
                                 "ALTER TABLE %1.quennet_changes OWNER TO %2;"
                                 "DELETE FROM %1.quennet_catalogue WHERE name = 'owner_role'")
                      .arg(s, team)))
      << first_.lastError().message().toStdString();
  ASSERT_TRUE(second_.exec(QStringLiteral("CREATE TRIGGER steal AFTER UPDATE ON %1.\"TAVOMAIN.DB\" FOR EACH "
                                          "STATEMENT EXECUTE FUNCTION %2.steal()")
                               .arg(s, own_)))
      << "the old rights let a member attach a trigger: " << second_.lastError().message().toStdString();
  bool open = false;
  Status why;
  ASSERT_TRUE(catalogueRightsOpen(first_, catalogue_, &open, &why)) << why.message().toStdString();
  EXPECT_TRUE(open);

  ASSERT_TRUE(secureCatalogue(first_, catalogue_, teamRole(), &why)) << why.message().toStdString();
  ASSERT_TRUE(catalogueRightsOpen(first_, catalogue_, &open, &why));
  EXPECT_FALSE(open);
  editRecord();
  EXPECT_EQ(loot(), 0) << "the member's trigger outlived the repair";
  EXPECT_EQ(attacksThatPassed(), "");
  // The store's own triggers stay: the edit is in the change log.
  const Result logged = first_.query(QStringLiteral("SELECT count(*) FROM %1.quennet_changes").arg(s));
  EXPECT_GT(logged.integer(0, 0), 0);
}

}  // namespace
}  // namespace host::server::testing
