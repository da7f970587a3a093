// A run of locates on a number field, as a detail pass makes them: ascending IDs,
// each located and then followed by locateNext through its other records, with IDs
// no record holds, over more records than the server store reads ahead at a time
// (locaterun.h). Every locate finds what a locate alone finds, also after another
// process adds and deletes records in the middle of the run, and under a filter. On
// the folder store the same walk is the plain locates' own check.

#include <QMap>
#include <QProcess>
#include <QThread>

#include "host/session.h"
#include "host/tables/tcursor.h"
#include "tablestestsupport.h"

namespace host::testing {
namespace {

class LocateRunTest : public TablesTest {
 protected:
  // The Names of each ID in record order: every ID but the multiples of 7 gets an
  // "a" record, all of them first, then a "b" record.
  void SetUp() override {
    TablesTest::SetUp();
    if (IsSkipped()) return;
    QList<QVariantList> rows;
    for (const char* prefix : {"a", "b"}) {
      for (qint64 id = 1; id <= kIds; ++id) {
        if (id % 7 == 0) continue;
        const QString name = QLatin1String(prefix) + QString::number(id);
        rows << QVariantList{id, name, 0};
        names_[id] << name;
      }
    }
    makeTable(QStringLiteral("PEOPLE.DB"), peopleStructure(KeyKind::None), rows);
  }

  // What the walk over `ids` finds with locate and locateNext, by ID.
  static QMap<qint64, QStringList> walk(tCursor& cursor, const QList<qint64>& ids) {
    QMap<qint64, QStringList> found;
    for (qint64 id : ids) {
      QStringList names;  // an ID walked twice finds the same again
      for (bool more = cursor.locate(1, id); more; more = cursor.locateNext(1, id))
        names << cursor.fieldValue(2).toString();
      EXPECT_EQ(cursor.lastError().code(), StatusCode::NotFound) << cursor.errorText().toStdString();
      found[id] = names;
    }
    return found;
  }

  QMap<qint64, QStringList> expected(const QList<qint64>& ids, const QString& prefix = {}) const {
    QMap<qint64, QStringList> wanted;
    for (qint64 id : ids) {
      QStringList& names = wanted[id];
      for (const QString& name : names_.value(id))
        if (name.startsWith(prefix)) names << name;
    }
    return wanted;
  }

  static constexpr qint64 kIds = 1500;  // about 2 600 records, more than one read-ahead
  QMap<qint64, QStringList> names_;
};

TEST_F(LocateRunTest, ARunOfLocatesFindsWhatSingleLocatesFind) {
  QList<qint64> ids;
  for (qint64 id = 1; id <= kIds + 40; id += 3) ids << id;  // some held, some not (7, 49, ...), some past the end
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("PEOPLE.DB")));
  EXPECT_EQ(walk(cursor, ids), expected(ids));
  // Out of order after the run, and the same ID twice.
  EXPECT_EQ(walk(cursor, {1000, 4, 4}), expected({1000, 4}));

  // The run begins again (the server reads ahead from 4 on); then another process
  // adds and deletes inside what was read, and the run goes on there.
  const QList<qint64> start = ids.mid(0, 3);
  const QList<qint64> rest = ids.mid(3);
  EXPECT_EQ(walk(cursor, start), expected(start));
  QProcess helper;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QUENNET_TEST_OPS"), QStringLiteral("+10 -22 +1492"));
  environment.insert(QStringLiteral("QUENNET_TEST_WORKDIR"), Session::current().workDir());
  helper.setProcessEnvironment(environment);
  helper.start(testBinary(), {QStringLiteral("--gtest_filter=ChangeLogHelper.*")});
  ASSERT_TRUE(helper.waitForFinished(30000));
  ASSERT_EQ(helper.exitCode(), 0) << helper.readAll().toStdString();
  names_[10] << QStringLiteral("helper");
  names_[22].removeFirst();
  names_[1492] << QStringLiteral("helper");
  // On the server the change reaches this process by its notice, a moment after
  // the commit; the walk must not go on from what it read before.
  QThread::msleep(300);
  EXPECT_EQ(walk(cursor, rest), expected(rest));
  EXPECT_EQ(walk(cursor, ids), expected(ids));

  ASSERT_TRUE(cursor.setGenFilter({{QStringLiteral("Name"), QStringLiteral("b..")}}));
  EXPECT_EQ(walk(cursor, ids), expected(ids, QStringLiteral("b")));
}

}  // namespace
}  // namespace host::testing
