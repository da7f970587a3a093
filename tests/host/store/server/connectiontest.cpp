// Connections: opened from a connection string, a URI or a service name, with the
// password only from libpq's own sources and never in a text the store reports;
// values always bound, names always quoted; who is connecting readable by others.

#include <QFile>
#include <QTemporaryDir>

#include "host/store/server/connectiontarget.h"
#include "host/store/server/statement.h"
#include "servertestsupport.h"

namespace host::server::testing {
namespace {

// Checks the text helpers first, with no server: the application name that carries an identity,
// the test for a server target, and the masking of passwords. The tests on ServerConnectionTest
// then open real connections, using the fixture's first_ and firstTarget as the known good ones.
// Passwords and service files reach libpq through environment variables, which belong to the whole
// process, so they are set before open and unset after use. The last test sends values and names
// that would break a statement pasted together as text.
TEST(ServerClientIdentityTest, TheApplicationNameCarriesUserAndMachineWithinTheServersLimit) {
  // The literal for the second user is split because a hex escape takes in every hex digit after
  // it, and the letter a would become part of \xAD. The 80-letter machine name cannot fit the
  // limit whole.
  const ClientIdentity cases[] = {
      {QStringLiteral("maria"), QStringLiteral("machine-b")},
      {QString::fromUtf8("jos\xC3\xA9 garc\xC3\xAD"
                         "a"),
       QString::fromUtf8("b\xC3\xBCro-3")},
      {QStringLiteral("ann@firm"), QStringLiteral("desk 1")},
      {QStringLiteral("u"), QString(80, QLatin1Char('m'))},
  };
  for (const ClientIdentity& identity : cases) {
    const QString name = identity.applicationName();
    // PostgreSQL cuts an application name at 63 bytes, so the length is measured in UTF-8 bytes,
    // not in characters.
    EXPECT_LE(name.toUtf8().size(), 63) << name.toStdString();
    // PostgreSQL does not keep characters outside printable ASCII in an application name, so
    // accented letters must travel in an encoded form.
    for (const QChar c : name) EXPECT_TRUE(c.unicode() >= 0x20 && c.unicode() < 0x7F) << name.toStdString();
    ClientIdentity read;
    ASSERT_TRUE(ClientIdentity::fromApplicationName(name, &read)) << name.toStdString();
    EXPECT_EQ(read.user, identity.user);
    // The user must come back whole, but the machine may be cut short to fit, so only a leading
    // part of it is required.
    EXPECT_TRUE(identity.machine.startsWith(read.machine)) << read.machine.toStdString();
  }
  ClientIdentity none;
  // The name of some other client is refused, not read as a user.
  EXPECT_FALSE(ClientIdentity::fromApplicationName(QStringLiteral("psql"), &none));
}

TEST(ServerConnectionTargetTest, ServersAreToldFromFoldersAndPasswordsAreStrippedFromTexts) {
  EXPECT_TRUE(isServerTarget(QStringLiteral("postgresql://db.example/cases")));
  EXPECT_TRUE(isServerTarget(QStringLiteral("host=db.example dbname=cases")));
  EXPECT_FALSE(isServerTarget(QStringLiteral("/home/ann/catalogue")));
  // An equals sign alone does not make a server target: this path and the next both hold one and
  // are still folders.
  EXPECT_FALSE(isServerTarget(QStringLiteral("C:\\cases=old")));
  EXPECT_FALSE(isServerTarget(QStringLiteral("old=2019/catalogue")));
  EXPECT_TRUE(isServerTarget(QStringLiteral("service=cases")));
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"host=db password=Secret1 dbname=x", "host=db password=*** dbname=x"},
      {"host=db password = 'Sec ret\\' 1' dbname=x", "host=db password = *** dbname=x"},
      {"postgresql://ann:Secret1@db/x", "postgresql://ann:***@db/x"},
      {"postgresql://db/x?user=ann&password=Secret1&sslmode=require",
       "postgresql://db/x?user=ann&password=***&sslmode=require"},
      {"failed for user \"ann\" with Secret1", "failed for user \"ann\" with ***"},
  };
  // Secret1 is passed every time, but the quoted password in the second case is a different one,
  // so it must be found by its place after the keyword, across its spaces and escaped quote. The
  // last text has no keyword, so there the password is found by its value.
  for (const auto& c : cases)
    EXPECT_EQ(withoutPasswords(QString::fromUtf8(c.text), QStringLiteral("Secret1")), QString::fromUtf8(c.expected));
}

class ServerConnectionTest : public ServerTest {};

// However a password reaches the store, no text it gives back holds it.
TEST_F(ServerConnectionTest, APasswordNeverAppearsInAnErrorText) {
  const QString secret = QStringLiteral("Wr0ngButSecret-7f3a");
  QTemporaryDir dir;
  const QString passfile = dir.filePath(QStringLiteral("pgpass"));
  {
    // The inner block closes the file, so its contents are on disk before libpq reads it.
    QFile file(passfile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The four stars match any host, port, database and user, so this line applies to whatever
    // target the fixture uses.
    file.write(QStringLiteral("*:*:*:*:%1\n").arg(secret).toUtf8());
    // On Unix, libpq ignores a password file that group or others can access, and the wrong
    // password would then never be tried.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }
  const QString target = firstTarget();
  // The first two cases reach the server and fail there with Io. The other three are turned down
  // as InvalidValue because of the string itself; the last one has a quote that is never closed.
  const struct {
    const char* name;
    QString target;
    const char* environmentPassword;
    StatusCode code;
    const char* reason;
  } cases[] = {
      {"WrongPasswordInAPasswordFile", target + QStringLiteral(" passfile=") + passfile, nullptr, StatusCode::Io,
       "password authentication failed"},
      {"WrongPasswordInTheEnvironment", target, "Wr0ngButSecret-7f3a", StatusCode::Io,
       "password authentication failed"},
      {"PasswordInTheConnectionString", target + QStringLiteral(" password=") + secret, nullptr,
       StatusCode::InvalidValue, "names a password"},
      {"PasswordInAUri", QStringLiteral("postgresql://quennet_alice:%1@127.0.0.1/quennet_test").arg(secret), nullptr,
       StatusCode::InvalidValue, "names a password"},
      {"PasswordInABrokenConnectionString", target + QStringLiteral(" password='") + secret, nullptr,
       StatusCode::InvalidValue, "Not a server connection"},
  };
  for (const auto& c : cases) {
    if (c.environmentPassword) qputenv("PGPASSWORD", c.environmentPassword);
    Connection connection;
    Status why;
    EXPECT_FALSE(connection.open(c.target, &why)) << c.name;
    // Unset straight after open, so that the next case does not pick up this password.
    qunsetenv("PGPASSWORD");
    EXPECT_EQ(why.code(), c.code) << c.name << ": " << why.message().toStdString();
    EXPECT_TRUE(why.message().contains(QString::fromLatin1(c.reason))) << c.name << ": " << why.message().toStdString();
    EXPECT_FALSE(why.message().contains(secret)) << c.name << ": " << why.message().toStdString();
    // The connection keeps an error text of its own, so it is checked as well as the status handed
    // back.
    EXPECT_FALSE(connection.lastError().message().contains(secret)) << c.name;
  }
}

TEST_F(ServerConnectionTest, AServiceNameOrAUriOpensTheSameCatalogue) {
  QTemporaryDir dir;
  const QString serviceFile = dir.filePath(QStringLiteral("pg_service.conf"));
  {
    QFile file(serviceFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[quennet_cases]\n");
    // Each setting goes on a line of its own, as a service file needs. Splitting at spaces works
    // only while no value in the fixture's target contains one.
    for (const QString& setting : firstTarget().split(QLatin1Char(' '), Qt::SkipEmptyParts))
      file.write(setting.toUtf8() + '\n');
  }
  qputenv("PGSERVICEFILE", serviceFile.toUtf8());
  // A bare service name and the service= form must both lead to the same section.
  for (const QString& target : {QStringLiteral("quennet_cases"), QStringLiteral("service=quennet_cases")}) {
    Connection connection;
    Status why;
    ASSERT_TRUE(connection.open(target, &why)) << target.toStdString() << ": " << why.message().toStdString();
    EXPECT_EQ(connection.role(), first_.role());
  }
  // A service the file does not define is named as the user named it.
  Connection unknown;
  Status refused;
  EXPECT_FALSE(unknown.open(QStringLiteral("quennet_nosuch"), &refused));
  EXPECT_TRUE(refused.message().startsWith(QStringLiteral("Cannot connect to the server catalogue quennet_nosuch: ")))
      << refused.message().toStdString();
  qunsetenv("PGSERVICEFILE");
  // Over loopback TCP, sslmode as the target gives it: this server has no TLS.
  const QString tcp = qEnvironmentVariable("QUENNET_TEST_SERVER_TCP");
  // Without this variable the TCP checks are left out and the test ends here.
  if (tcp.isEmpty()) return;
  Connection plain;
  Status why;
  EXPECT_TRUE(plain.open(tcp + QStringLiteral(" sslmode=disable"), &why)) << why.message().toStdString();
  Connection secure;
  // With require, libpq fails instead of falling back to an unencrypted connection.
  EXPECT_FALSE(secure.open(tcp + QStringLiteral(" sslmode=require"), &why));
  EXPECT_TRUE(why.message().contains(QStringLiteral("SSL"))) << why.message().toStdString();
}

TEST_F(ServerConnectionTest, ValuesAreBoundAndNamesQuoted) {
  // Pasted into a statement, this value would close its string literal and drop the test's own
  // schema.
  const QString hostile = QStringLiteral("x'); DROP SCHEMA %1 CASCADE; --").arg(catalogue_);
  // The name holds a space, double quotes and a dot; inside a quoted identifier each inner quote
  // has to be doubled.
  const QString table = QStringLiteral("%1.%2").arg(first_.quoteIdentifier(catalogue_),
                                                    first_.quoteIdentifier(QStringLiteral("Odd \"name\".DB")));
  ASSERT_TRUE(first_.exec(QStringLiteral("CREATE TABLE %1(id bigint, \"Title\" text, flag boolean)").arg(table)))
      << first_.lastError().message().toStdString();
  // Qt fills in %1 with the quoted table name here, while $1 to $3 stay in the text for the server
  // to bind on each run.
  Statement insert(first_, QStringLiteral("INSERT INTO %1 VALUES ($1, $2, $3)").arg(table));
  // The empty QVariant goes in as NULL, which the second row's Title must give back.
  for (const QVariantList& values : {QVariantList{1, hostile, true}, QVariantList{2, QVariant(), false}}) {
    const Result done = insert.run(values);
    ASSERT_TRUE(done.isOk()) << done.status().message().toStdString();
    EXPECT_EQ(done.affectedRows(), 1);
  }
  const Result read = first_.query(QStringLiteral("SELECT id, \"Title\", flag FROM %1 ORDER BY id").arg(table));
  ASSERT_EQ(read.rowCount(), 2);
  EXPECT_EQ(read.value(0, 0), QVariant::fromValue<qint64>(1));
  EXPECT_EQ(read.text(0, 1), hostile);
  EXPECT_EQ(read.value(0, 2), QVariant(true));
  EXPECT_TRUE(read.value(1, 1).isNull());
  EXPECT_FALSE(read.boolean(1, 2));
  // A statement that fails says why, with the server's reason.
  const Result wrong =
      first_.query(QStringLiteral("SELECT * FROM %1.no_such_table").arg(first_.quoteIdentifier(catalogue_)));
  EXPECT_EQ(wrong.status().code(), StatusCode::NotFound);
  EXPECT_TRUE(wrong.status().message().contains(QStringLiteral("no_such_table")));
  // 42P01 is PostgreSQL's code for an undefined table, reported here as NotFound.
  EXPECT_EQ(wrong.sqlState(), QStringLiteral("42P01"));
}

}  // namespace
}  // namespace host::server::testing
