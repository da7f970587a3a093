// Tables on the server as the folder store keeps them: names found without regard
// to case, structure read back as declared, values past their size refused with the
// folder store's reason (and by the server itself when they come another way), a
// table given another structure in place, and a user's private schema closed to
// every other user.

#include <functional>

#include "host/store/server/catalogue.h"
#include "host/store/server/changenotices.h"
#include "host/store/server/schematables.h"
#include "host/store/server/serverstore.h"
#include "host/store/storecursor.h"
#include "servertestsupport.h"
#include "tests/host/textlimitcases.h"

namespace host::server::testing {
namespace {

// Three fields with a unique key on the first, DocID. The tests lean on these numbers: Title holds
// 150 characters, and a second record with the same DocID is refused.
TableStructure documents() {
  TableStructure structure;
  structure.fields = {{QStringLiteral("DocID"), FieldType::LongInteger, 0},
                      {QStringLiteral("Title"), FieldType::Alpha, 150},
                      {QStringLiteral("Pages"), FieldType::Short, 0}};
  structure.keyKind = KeyKind::Unique;
  structure.keyFieldCount = 1;
  return structure;
}

class ServerTablesTest : public ServerTest {
 protected:
  // Built anew at each call over first_, so it is usable after SetUp. Two calls give separate
  // objects over one connection and schema; a table created through one is found through the next.
  SchemaTables shared() { return SchemaTables(first_, catalogue_, catalogue_, true, teamRole()); }
};

TEST_F(ServerTablesTest, NamesResolveIgnoringCaseAndTheStructureReadsBackAsDeclared) {
  SchemaTables tables = shared();
  Status why;
  ASSERT_TRUE(tables.create(QStringLiteral("TavoMain.DB"), documents(), &why)) << why.message().toStdString();
  // Whatever case the lookup uses, the name that comes back is the one given to create,
  // TavoMain.DB.
  for (const char* name : {"TAVOMAIN.DB", "tavomain.db", "TavoMain.DB"}) {
    ServerTable table;
    ASSERT_TRUE(tables.find(QString::fromLatin1(name), &table, &why)) << name << ": " << why.message().toStdString();
    EXPECT_EQ(table.name, QStringLiteral("TavoMain.DB"));
    // PostgreSQL keeps oid 0 for "no object", so a found table has another.
    EXPECT_NE(table.oid, 0u);
    ASSERT_EQ(table.structure.fields.size(), 3);
    EXPECT_EQ(table.structure.fields[1].name, QStringLiteral("Title"));
    EXPECT_EQ(table.structure.fields[1].type, FieldType::Alpha);
    EXPECT_EQ(table.structure.fields[1].size, 150);
    EXPECT_EQ(table.structure.fields[2].type, FieldType::Short);
    EXPECT_EQ(table.structure.keyKind, KeyKind::Unique);
    EXPECT_EQ(table.structure.keyFieldCount, 1);
    // Field lookup ignores case as well and counts from 0: TITLE finds Title, the second field, at
    // 1.
    EXPECT_EQ(table.structure.fieldIndex(QStringLiteral("TITLE")), 1);
  }
  // A name that differs from an existing one in case alone is a duplicate, reported with the same
  // code as a repeated key.
  EXPECT_FALSE(tables.create(QStringLiteral("TAVOMAIN.DB"), documents(), &why));
  EXPECT_EQ(why.code(), StatusCode::KeyViolation) << why.message().toStdString();
  ServerTable missing;
  EXPECT_FALSE(tables.find(QStringLiteral("NOSUCH.DB"), &missing, &why));
  EXPECT_EQ(why.code(), StatusCode::NotFound);
  EXPECT_TRUE(why.message().contains(QStringLiteral("NOSUCH.DB")));
  // The key is the server's: a second record with the same key is refused.
  ServerTable table;
  ASSERT_TRUE(tables.find(QStringLiteral("tavomain.db"), &table, &why));
  ASSERT_TRUE(tables.insert(table, {1, QStringLiteral("Silicone"), 3}, nullptr, &why)) << why.message().toStdString();
  // Title and Pages differ from the first record, so DocID 1 is the one thing that can cause the
  // refusal.
  EXPECT_FALSE(tables.insert(table, {1, QStringLiteral("Again"), 4}, nullptr, &why));
  EXPECT_EQ(why.code(), StatusCode::KeyViolation);
}

TEST_F(ServerTablesTest, AStructureTheServerCannotKeepIsRefusedWithTheReason) {
  SchemaTables tables = shared();
  // Each reason is a fragment looked for in the error text, not the whole message. The 64-letter
  // name is one byte over PostgreSQL's identifier limit, past which the server would shorten it to
  // 63 bytes with a mere notice.
  struct Case {
    const char* name;
    QList<FieldDef> fields;
    const char* reason;
  } cases[] = {
      {"TwoFieldsDifferingInCase",
       {{QStringLiteral("Title"), FieldType::Alpha, 10}, {QStringLiteral("TITLE"), FieldType::Alpha, 10}},
       "names field TITLE twice"},
      {"ANameTheServerWouldCut", {{QString(64, QLatin1Char('x')), FieldType::Short, 0}}, "at most 63 bytes"},
      {"TheStoresOwnColumn", {{QStringLiteral("Quennet_Row"), FieldType::LongInteger, 0}}, "the store's own"},
      {"NoFields", {}, "at least one field"},
  };
  for (const Case& c : cases) {
    TableStructure structure;
    structure.fields = c.fields;
    Status why;
    EXPECT_FALSE(tables.create(QString::fromLatin1(c.name), structure, &why)) << c.name;
    EXPECT_EQ(why.code(), StatusCode::InvalidValue) << c.name;
    EXPECT_TRUE(why.message().contains(QString::fromUtf8(c.reason))) << c.name << ": " << why.message().toStdString();
    // A refused create must leave no table under that name, not even one that is half made.
    ServerTable none;
    EXPECT_FALSE(tables.find(QString::fromLatin1(c.name), &none, &why)) << c.name << " left behind";
  }
}

// Takes shared() and the schema from one base and the case under test from the other, so the test
// runs once per text limit case, each time in a fresh catalogue.
class ServerTextLimitTest : public ServerTablesTest, public ::testing::WithParamInterface<textlimits::TextLimitCase> {};

TEST_P(ServerTextLimitTest, AValueFitsByItsCharactersOrIsRefusedAsInTheFolderStore) {
  const textlimits::TextLimitCase& c = GetParam();
  TableStructure structure;
  structure.fields = {{QStringLiteral("ID"), FieldType::LongInteger, 0},
                      {QStringLiteral("Title"), FieldType::Alpha, c.size}};
  SchemaTables tables = shared();
  Status why;
  ASSERT_TRUE(tables.create(QStringLiteral("LIMITS.DB"), structure, &why)) << why.message().toStdString();
  ServerTable table;
  ASSERT_TRUE(tables.find(QStringLiteral("LIMITS.DB"), &table, &why));
  // Kept rather than asserted, since whether the insert should succeed depends on the case. The
  // store writes ID 1 and the plain statement below ID 2, which tells the two rows apart when they
  // are read back.
  const bool stored = tables.insert(table, {1, c.value}, nullptr, &why);
  // The same value written past the store's check meets the server's own.
  const Result direct = first_.query(
      QStringLiteral("INSERT INTO %1(\"ID\", \"Title\") VALUES (2, $1)").arg(tables.qualified(table)), {c.value});
  // A value that does not fit must fail on both paths with InvalidValue. The exact wording is
  // compared for the store's path; the server's own message is left free.
  if (!textlimits::fits(c)) {
    EXPECT_FALSE(stored);
    EXPECT_EQ(why.code(), StatusCode::InvalidValue);
    EXPECT_EQ(why.message(),
              QStringLiteral("Title: %1 characters, at most %2 fit").arg(textlimits::characters(c.value)).arg(c.size));
    EXPECT_FALSE(direct.isOk());
    EXPECT_EQ(direct.status().code(), StatusCode::InvalidValue) << direct.status().message().toStdString();
    return;
  }
  ASSERT_TRUE(stored) << why.message().toStdString();
  ASSERT_TRUE(direct.isOk()) << direct.status().message().toStdString();
  // Ordering by ID puts the store's row at 0 and the directly written one at 1.
  const Result read =
      first_.query(QStringLiteral("SELECT \"Title\" FROM %1 ORDER BY \"ID\"").arg(tables.qualified(table)));
  ASSERT_EQ(read.rowCount(), 2);
  EXPECT_EQ(read.text(0, 0), c.value) << "stored whole";
  EXPECT_EQ(read.text(1, 0), c.value);
}

// The case's name becomes part of the test's name, so names must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, ServerTextLimitTest, ::testing::ValuesIn(textlimits::kTextLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain varchar(3) column would take "ABC" followed by three blanks and silently cut the blanks,
// as the SQL standard asks. Here the blanks count: 6 characters against a size of 3, refused by
// the server and by the store alike.
TEST_F(ServerTablesTest, TrailingBlanksPastTheSizeAreRefusedNotCut) {
  TableStructure structure;
  structure.fields = {{QStringLiteral("Code"), FieldType::Alpha, 3}};
  SchemaTables tables = shared();
  Status why;
  ASSERT_TRUE(tables.create(QStringLiteral("CODES.DB"), structure, &why)) << why.message().toStdString();
  ServerTable table;
  ASSERT_TRUE(tables.find(QStringLiteral("CODES.DB"), &table, &why));
  const Result direct = first_.query(
      QStringLiteral("INSERT INTO %1(\"Code\") VALUES ($1)").arg(tables.qualified(table)), {QStringLiteral("ABC   ")});
  EXPECT_EQ(direct.status().code(), StatusCode::InvalidValue);
  EXPECT_FALSE(tables.insert(table, {QStringLiteral("ABC   ")}, nullptr, &why));
  EXPECT_EQ(why.message(), QStringLiteral("Code: 6 characters, at most 3 fit"));
}

// A shared table given one structure after another stays the same table (its oid
// keys its locks, notices and change log), holds what each structure says and no
// more columns than the widest needs, and tells listeners to read it again.
TEST_F(ServerTablesTest, ATableGivenAnotherStructureInPlaceStaysTheSameTable) {
  if (teamRole().isEmpty()) GTEST_SKIP() << "QUENNET_TEST_SERVER_TEAM names no team role";
  Status why;
  ASSERT_TRUE(shared().create(QStringLiteral("PEOPLE.DB"), documents(), &why)) << why.message().toStdString();
  ServerTable before;
  ASSERT_TRUE(shared().find(QStringLiteral("PEOPLE.DB"), &before, &why));
  ASSERT_TRUE(shared().insert(before, {1, QStringLiteral("Ann"), 2}, nullptr, &why));
  Connection listening = connectFirst();
  ChangeNotices notices(listening);
  ASSERT_TRUE(notices.listen(&why)) << why.message().toStdString();

  TableStructure wide;
  wide.fields = {{QStringLiteral("Code"), FieldType::Alpha, 4},
                 {QStringLiteral("Note"), FieldType::Alpha, 30},
                 {QStringLiteral("Box"), FieldType::Alpha, 6},
                 {QStringLiteral("Count"), FieldType::LongInteger, 0}};
  wide.keyKind = KeyKind::Unique;
  wide.keyFieldCount = 1;
  TableStructure narrow;
  narrow.fields = {{QStringLiteral("title"), FieldType::Short, 0}};  // a field's name in another case and type
  // Another team member may write the rows but not change the structure: that
  // takes the owner role, which the catalogue's maker acts as.
  Connection second = connectSecond();
  SchemaTables member(second, catalogue_, catalogue_, true, teamRole());
  EXPECT_FALSE(member.reshape(before, wide, &why));
  EXPECT_EQ(why.code(), StatusCode::ReadOnly) << why.message().toStdString();
  EXPECT_TRUE(why.message().contains(QStringLiteral("owner role"))) << why.message().toStdString();
  SchemaTables tables = shared();
  for (const TableStructure& structure : {wide, narrow, documents()}) {
    ServerTable table;
    ASSERT_TRUE(tables.find(QStringLiteral("people.db"), &table, &why)) << why.message().toStdString();
    ASSERT_TRUE(tables.reshape(table, structure, &why)) << why.message().toStdString();
    ASSERT_TRUE(tables.find(QStringLiteral("people.db"), &table, &why));
    EXPECT_EQ(table.oid, before.oid);
    EXPECT_TRUE(sameStructure(table.structure, structure));
    const Result rows = second.query(QStringLiteral("SELECT count(*) FROM %1").arg(tables.qualified(table)));
    EXPECT_EQ(rows.integer(0, 0), 0) << "emptied";
    QVariantList values;
    for (const FieldDef& field : structure.fields)
      values << (field.type == FieldType::Alpha ? QVariant(QStringLiteral("K1")) : QVariant(7));
    EXPECT_TRUE(tables.insert(table, values, nullptr, &why)) << why.message().toStdString();
    EXPECT_EQ(!tables.insert(table, values, nullptr, &why), structure.keyKind == KeyKind::Unique)
        << "the key of the structure, and only that";
  }
  ServerTable table;
  ASSERT_TRUE(tables.find(QStringLiteral("people.db"), &table, &why));
  const Result direct =
      first_.query(QStringLiteral("INSERT INTO %1(\"DocID\", \"Title\") VALUES (9, $1)").arg(shared().qualified(table)),
                   {QString(151, QLatin1Char('x'))});
  EXPECT_EQ(direct.status().code(), StatusCode::InvalidValue) << "the size of this structure is the server's too";
  const Result columns = first_.query(
      QStringLiteral("SELECT count(*) FILTER (WHERE NOT attisdropped), count(*) FILTER (WHERE attisdropped) "
                     "FROM pg_catalog.pg_attribute WHERE attrelid = $1::bigint::oid AND attnum > 0"),
      {QVariant::fromValue<qint64>(before.oid)});
  EXPECT_EQ(columns.integer(0, 0), 5) << "quennet_row and the four columns of the widest structure";
  EXPECT_EQ(columns.integer(0, 1), 0) << "no column was dropped";

  QList<quint32> changed, reshaped;
  ASSERT_TRUE(notices.take(5000, &changed, &why, &reshaped)) << why.message().toStdString();
  for (int wait = 0; wait < 50 && reshaped.isEmpty(); ++wait) {
    QList<quint32> more, moreReshaped;
    ASSERT_TRUE(notices.take(100, &more, &why, &moreReshaped));
    reshaped << moreReshaped;
  }
  EXPECT_TRUE(reshaped.contains(before.oid));
}

// Each user's private schema is theirs alone: made on first use, and another user
// can neither read nor write a table in it, nor learn what it holds.
TEST_F(ServerTablesTest, AUserCannotReadAnotherUsersPrivateSchema) {
  Status why;
  QString mine;
  ASSERT_TRUE(openPrivateSchema(first_, catalogue_, &mine, &why)) << why.message().toStdString();
  // The private schema is named after the role, so it is the same one for each catalogue this role
  // opens.
  EXPECT_EQ(mine, first_.role());
  QString again;
  // Opening a schema that already exists must succeed just as making it did.
  ASSERT_TRUE(openPrivateSchema(first_, catalogue_, &again, &why)) << "second use: " << why.message().toStdString();
  // Tests side by side share the role's private schema, so the random catalogue name goes into the
  // table name to keep them apart.
  const QString name = QStringLiteral("HITS_%1.DB").arg(catalogue_);
  // Unlike shared(), this passes false and names no team role.
  SchemaTables work(first_, mine, mine, false);
  ASSERT_TRUE(work.create(name, documents(), &why)) << why.message().toStdString();
  ServerTable table;
  ASSERT_TRUE(work.find(name.toLower(), &table, &why)) << why.message().toStdString();
  ASSERT_TRUE(work.insert(table, {7, QStringLiteral("Private note"), 1}, nullptr, &why));

  Connection second = connectSecond();
  ASSERT_TRUE(second.isOpen());
  // The full name comes from the owner's side, so the second user is refused though they know
  // exactly where the table is.
  const QString relation = work.qualified(table);
  // Reading a row, writing a row and listing the registry of tables are tried separately, since
  // PostgreSQL grants each of these rights on its own.
  for (const QString& sql : {QStringLiteral("SELECT * FROM %1").arg(relation),
                             QStringLiteral("INSERT INTO %1(\"DocID\") VALUES (8)").arg(relation),
                             QStringLiteral("SELECT name FROM %1.quennet_tables").arg(second.quoteIdentifier(mine))}) {
    const Result refused = second.query(sql);
    EXPECT_FALSE(refused.isOk()) << sql.toStdString();
    // The server's refusal for lack of rights is reported as ReadOnly, not as NotFound.
    EXPECT_EQ(refused.status().code(), StatusCode::ReadOnly) << refused.status().message().toStdString();
  }
  // The store's own lookup, pointed at the first user's schema, must not find the table either.
  SchemaTables seenByOther(second, mine, mine, false);
  EXPECT_FALSE(seenByOther.find(name, &table, &why));
  // The second user gets a private schema of their own, empty of the first's tables.
  QString theirs;
  ASSERT_TRUE(openPrivateSchema(second, catalogue_, &theirs, &why)) << why.message().toStdString();
  EXPECT_NE(theirs, mine);
  SchemaTables otherWork(second, theirs, theirs, false);
  EXPECT_FALSE(otherWork.find(name, &table, &why));
  // NotFound shows that the second user's own schema could be searched and simply lacks the table.
  EXPECT_EQ(why.code(), StatusCode::NotFound);
  // TearDown drops the catalogue schema and not the private one, so the table has to be removed
  // here.
  ASSERT_TRUE(work.drop(name, &why)) << why.message().toStdString();
}

// A private schema named for the session (QUENNET_PRIVATE_SCHEMA) is checked as the
// user's own is: one another role owns, or one that grants anything to another, is
// refused with the reason, never used; a name longer than the server takes (counted
// in bytes of UTF-8) is refused with the limit, never cut to another schema's name.
TEST_F(ServerTablesTest, ANamedPrivateSchemaIsCheckedAsTheUsersOwn) {
  Connection second = connectSecond();
  ASSERT_TRUE(second.isOpen());
  const QString me = first_.role();
  const QString other = second.role();
  struct Case {
    QString name;
    Connection* maker;    // makes the schema beforehand (none: it does not exist)
    QString makerGrants;  // what the maker grants on it, "%1" the schema, "%2" the other test role
    QString refusal;      // empty: the schema is used
  };
  const QString lengthRefusal = QStringLiteral("the server takes names of at most 63 bytes");
  const std::vector<Case> cases = {
      {catalogue_ + QStringLiteral("_trapx"), &second, QStringLiteral("GRANT USAGE, CREATE ON SCHEMA %1 TO %2"),
       QStringLiteral("it belongs to role %1").arg(other)},
      {catalogue_ + QStringLiteral("_shared"), &first_, QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2"),
       QStringLiteral("it grants USAGE to %1").arg(other)},
      {catalogue_ + QStringLiteral("_public"), &first_, QStringLiteral("GRANT USAGE ON SCHEMA %1 TO PUBLIC"),
       QStringLiteral("it grants USAGE to PUBLIC")},
      {catalogue_ + QStringLiteral("_mine"), &first_, QString(), QString()},
      {catalogue_ + QStringLiteral("_new"), nullptr, QString(), QString()},
      {catalogue_.leftJustified(63, QLatin1Char('x')), nullptr, QString(), QString()},
      {catalogue_.leftJustified(70, QLatin1Char('x')), nullptr, QString(), lengthRefusal},
      // 41 characters, 65 bytes: too long although its characters would fit.
      {catalogue_ + QString(24, QChar(0x00E9)), nullptr, QString(), lengthRefusal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    Connection* owner = c.maker ? c.maker : &first_;
    const QString quoted = first_.quoteIdentifier(c.name);
    if (c.maker) {
      ASSERT_TRUE(c.maker->exec(QStringLiteral("CREATE SCHEMA %1").arg(quoted)))
          << c.maker->lastError().message().toStdString();
      if (!c.makerGrants.isEmpty()) {
        const QString grantee = first_.quoteIdentifier(c.maker == &second ? me : other);
        QString grants = c.makerGrants;
        ASSERT_TRUE(c.maker->exec(grants.replace(QStringLiteral("%1"), quoted).replace(QStringLiteral("%2"), grantee)))
            << c.maker->lastError().message().toStdString();
      }
    }
    {
      ServerStore store;
      Status why;
      const bool opened = store.open(firstTarget(), catalogue_, c.name, &why);
      if (c.refusal.isEmpty()) {
        EXPECT_TRUE(opened) << why.message().toStdString();
        EXPECT_EQ(store.privateSchema(), c.name);
      } else {
        EXPECT_FALSE(opened);
        EXPECT_TRUE(why.message().contains(c.refusal)) << why.message().toStdString();
        if (c.refusal != lengthRefusal) {
          EXPECT_TRUE(why.message().contains(QStringLiteral("not private to role %1").arg(me)))
              << why.message().toStdString();
        }
      }
    }
    // Nothing was made under a cut name, nor in a schema that was refused.
    const Result made = first_.query(
        QStringLiteral(
            "SELECT pg_catalog.count(*) FROM pg_catalog.pg_namespace WHERE nspname LIKE $1 || '%' "
            "AND nspname <> $1 AND (nspname = $2 OR pg_catalog.to_regclass(pg_catalog.quote_ident(nspname) || "
            "'.quennet_tables') IS NOT NULL)"),
        {catalogue_, c.name});
    ASSERT_TRUE(made.isOk()) << made.status().message().toStdString();
    EXPECT_EQ(made.integer(0, 0), c.refusal.isEmpty() || c.maker ? 1 : 0);
    owner->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(quoted));
  }
}

// A role the catalogue grants less than writing is told "You may read this catalogue
// but not change it", as a read-only folder says "The catalogue is read-only", and
// never the server's own "permission denied for table ...": a record's deletion with
// its linked records by a role that may only read, a cursor's delete and update by a
// role that may insert but not delete or update.
TEST_F(ServerTablesTest, ARoleThatMayNotWriteIsToldItMayOnlyRead) {
  Connection second = connectSecond();
  ASSERT_TRUE(second.isOpen());
  const QString schema = catalogue_ + QStringLiteral("_ro");
  const QString mine = schema + QStringLiteral("_reader");
  Status why;
  ASSERT_TRUE(createCatalogue(first_, schema, QString(), &why)) << why.message().toStdString();
  SchemaTables tables(first_, schema, schema, true, QString());
  ASSERT_TRUE(tables.create(QStringLiteral("DOCS.DB"), documents(), &why)) << why.message().toStdString();
  ServerTable docs;
  ASSERT_TRUE(tables.find(QStringLiteral("DOCS.DB"), &docs, &why)) << why.message().toStdString();
  for (qint64 id : {1, 2, 3})
    ASSERT_TRUE(tables.insert(docs, {id, QStringLiteral("Doc %1").arg(id), id}, nullptr, &why));
  const QString s = first_.quoteIdentifier(schema);
  const QString reader = first_.quoteIdentifier(second.role());
  ASSERT_TRUE(first_.exec(
      QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2; GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2").arg(s, reader)))
      << first_.lastError().message().toStdString();
  const QString readOnly = QStringLiteral("You may read this catalogue but not change it");
  struct Case {
    const char* name;
    const char* grants;  // on the table besides SELECT ("" for none)
    std::function<bool(ServerStore&, Status*)> change;
  };
  const auto cursorChange = [](bool remove) {
    return [remove](ServerStore& store, Status* error) {
      const std::unique_ptr<StoreCursor> cursor = store.newCursor();
      if (!cursor->open(QStringLiteral("DOCS.DB")) || !cursor->edit()) {
        *error = cursor->lastError();
        return true;
      }
      const bool changed = remove ? cursor->deleteRecord()
                                  : cursor->setFieldValue(1, QStringLiteral("Changed")) && cursor->updateRecord();
      *error = cursor->lastError();
      cursor->cancelRecord();
      return changed;
    };
  };
  const std::vector<Case> cases = {
      {"LinkedDeleteWithSelectOnly", "",
       [](ServerStore& store, Status* error) {
         const std::unique_ptr<StoreLinkedDelete> deletion =
             store.linkedDelete(QStringLiteral("DOCS.DB"), {qint64(1), QStringLiteral("Doc 1"), qint64(1)}, {});
         const bool deleted = deletion->run();
         *error = deletion->lastError();
         return deleted;
       }},
      {"CursorDeleteWithoutDelete", "INSERT, UPDATE", cursorChange(true)},
      {"CursorUpdateWithoutUpdate", "INSERT", cursorChange(false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString table = tables.qualified(docs);
    ASSERT_TRUE(first_.exec(QStringLiteral("REVOKE INSERT, UPDATE, DELETE ON %1 FROM %2").arg(table, reader)));
    if (*c.grants) {
      ASSERT_TRUE(first_.exec(QStringLiteral("GRANT %1 ON %2 TO %3").arg(QLatin1String(c.grants), table, reader)));
    }
    ServerStore store;
    ASSERT_TRUE(store.open(secondTarget(), schema, mine, &why)) << why.message().toStdString();
    Status refused;
    EXPECT_FALSE(c.change(store, &refused));
    EXPECT_EQ(refused.message().toStdString(), readOnly.toStdString());
    EXPECT_EQ(refused.code(), StatusCode::ReadOnly);
  }
  Result left = first_.query(QStringLiteral("SELECT pg_catalog.count(*) FROM %1").arg(tables.qualified(docs)));
  ASSERT_TRUE(left.isOk());
  EXPECT_EQ(left.integer(0, 0), 3);
  second.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(second.quoteIdentifier(mine)));
  first_.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(s));
}

// Shared tables belong to the team role: a member other than their maker can
// write them and read what the registry says of them.
TEST_F(ServerTablesTest, ATeamMemberWritesTheSharedTablesAnotherMade) {
  if (teamRole().isEmpty()) GTEST_SKIP() << "QUENNET_TEST_SERVER_TEAM names no team role";
  Status why;
  ASSERT_TRUE(shared().create(QStringLiteral("PEOPLE.DB"), documents(), &why)) << why.message().toStdString();
  Connection second = connectSecond();
  QString team;
  // The team role comes from the catalogue itself and is handed on to SchemaTables, so the second
  // user does not need to be told it.
  ASSERT_TRUE(openCatalogue(second, catalogue_, &team, &why)) << why.message().toStdString();
  EXPECT_EQ(team, teamRole());
  SchemaTables tables(second, catalogue_, catalogue_, true, team);
  ServerTable table;
  ASSERT_TRUE(tables.find(QStringLiteral("people.db"), &table, &why)) << why.message().toStdString();
  // Two values for three fields: Pages gets none, and the insert must still succeed.
  EXPECT_TRUE(tables.insert(table, {1, QStringLiteral("Ann")}, nullptr, &why)) << why.message().toStdString();
  QString none;
  // A catalogue that does not exist is reported as NotFound.
  EXPECT_FALSE(openCatalogue(second, QStringLiteral("no_such_catalogue"), &none, &why));
  EXPECT_EQ(why.code(), StatusCode::NotFound) << why.message().toStdString();
}

}  // namespace
}  // namespace host::server::testing
