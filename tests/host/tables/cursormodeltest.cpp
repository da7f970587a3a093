// The cursor against a model: random sequences of insert, field writes, post, cancel,
// delete, locate, moves, filter, scan and empty on a real cursor and on a plain list,
// compared after every step, over keyed and unkeyed tables, filtered or not.

#include <QStringList>
#include <algorithm>
#include <optional>
#include <random>
#include <set>

#include "host/tables/tcursor.h"
#include "tablestestsupport.h"

namespace host::testing {
namespace {

// Records are told apart by serial, since in an unkeyed table two of them may hold equal fields.
// Stored records get serials from 1 up; a serial of 0 marks a buffer that has not been posted yet.
struct Record {
  int serial = 0;  // the model's identity of a record
  QVariant id;     // null or qint64
  QVariant name;   // null or QString
};

// What the contract says the cursor does, on a list in record order.
class CursorModel {
 public:
  explicit CursorModel(bool keyed) : keyed_(keyed) {}

  // --- reading
  std::vector<const Record*> visible() const {
    // The result points into records_, so it is stale as soon as place() or eraseSerial() changes
    // that list; callers take a fresh view after each change.
    std::vector<const Record*> result;
    for (const Record& record : records_) {
      // Under a filter a record with a blank ID is hidden, as no set of numbers can contain it;
      // without a filter it is shown.
      if (!filter_ || (!record.id.isNull() && filter_->count(record.id.toLongLong()))) result.push_back(&record);
    }
    return result;
  }
  qint64 nRecords() const { return static_cast<qint64>(visible().size()); }
  // Counts from 1 within the filtered view, not within the whole table. With records 2, 5, 8 and a
  // filter on 5 and 8, the record with ID 8 is at position 2.
  qint64 position() const {  // of the current stored record, 0 if none
    if (!current_) return 0;
    const auto view = visible();
    for (size_t i = 0; i < view.size(); ++i) {
      if (view[i]->serial == *current_) return static_cast<qint64>(i) + 1;
    }
    return 0;
  }
  // A record being inserted has no place yet, so its number is one past the visible ones: 4 when
  // three are visible. A pending change keeps the number of its stored record.
  qint64 recNo() const { return pending_ == Pending::Insert ? nRecords() + 1 : position(); }
  bool hasPending() const { return pending_ != Pending::None; }
  QVariant value(int field) const {
    // While something is pending the buffer hides the stored record, so a read sees values that
    // have been set but not posted.
    if (pending_ != Pending::None) return field == 1 ? buffer_.id : buffer_.name;
    const Record* record = currentRecord();
    if (!record) return {};
    return field == 1 ? record->id : record->name;
  }
  const std::vector<Record>& records() const { return records_; }

  // --- operations; each returns what the cursor must return
  bool insert() {
    // Whatever is pending is posted first. If that is refused, the old pending record stays as it
    // is and no new one is begun.
    if (!post()) return false;
    // Both saved values have to be taken before current_ is reset below, since position() works
    // from current_. cancel() and a post that ends up hidden go back to them.
    savedSerial_ = current_;
    savedPosition_ = current_ ? position() : 1;
    buffer_ = Record{};
    pending_ = Pending::Insert;
    current_.reset();
    return true;
  }
  bool set(int field, const QVariant& value) {
    // The first write to a stored record starts a change by copying the whole record, serial
    // included, so that post() can find which one to replace. With no current record there is
    // nothing to change and the call fails.
    if (pending_ == Pending::None) {
      const Record* record = currentRecord();
      if (!record) return false;
      buffer_ = *record;
      pending_ = Pending::Change;
    }
    (field == 1 ? buffer_.id : buffer_.name) = value;
    return true;
  }
  bool post() {
    if (pending_ == Pending::None) return true;
    // A refusal returns before anything is modified, so the record stays pending and can be
    // corrected and posted again.
    if (keyed_) {
      if (buffer_.id.isNull()) return false;
      for (const Record& record : records_) {
        // The serial test lets a change keep its own key. Changing the name of the record with ID
        // 5 passes, while an insert of ID 5 has serial 0 and clashes with the stored one.
        if (record.serial != buffer_.serial && record.id == buffer_.id) return false;
      }
    }
    if (pending_ == Pending::Insert) {
      // The serial is given after the key checks and grows with each accepted insert; place()
      // relies on that to append new records to an unkeyed table.
      buffer_.serial = ++serials_;
      place(buffer_);
      pending_ = Pending::None;
      // A new record that the filter hides cannot be current. With a filter on 3 and 4, posting ID
      // 9 succeeds but returns to the record that was current before the insert, or near its old
      // position if there was none.
      if (isVisible(buffer_.serial)) {
        current_ = buffer_.serial;
      } else if (savedSerial_) {
        current_ = savedSerial_;
      } else {
        standNear(savedPosition_);
      }
      return true;
    }
    // The position has to be read before the record is taken out, because the filter may hide the
    // new version. current_ needs no update otherwise, as the replaced record keeps its serial.
    const qint64 oldPosition = position();
    eraseSerial(buffer_.serial);
    place(buffer_);
    pending_ = Pending::None;
    // If record 2 of IDs 2, 5, 8 gets an ID the filter excludes, the view becomes 2, 8 and ID 8,
    // now at position 2, is current.
    if (!isVisible(buffer_.serial)) standNear(oldPosition);
    return true;
  }
  bool cancel() {
    // Only an insert has moved current_ away, so only an insert has to restore it. For a change,
    // dropping the buffer is enough to show the stored values again.
    if (pending_ == Pending::Insert) {
      current_ = savedSerial_;
      if (!current_) standNear(savedPosition_);
    }
    pending_ = Pending::None;
    return true;
  }
  bool remove() {
    // Deleting a record that was never posted just withdraws it and leaves the stored records
    // alone.
    if (pending_ == Pending::Insert) return cancel();
    // A pending change is dropped rather than posted, so a record whose new key would be refused
    // can still be deleted.
    pending_ = Pending::None;
    if (!current_) return false;
    const qint64 oldPosition = position();
    eraseSerial(*current_);
    // The record that followed the deleted one takes over its number. After deleting record 3 of
    // 3, the clamp gives record 2.
    standNear(oldPosition);
    return true;
  }
  bool empty() {
    // The pending record is discarded without the key checks, so emptying succeeds even when a
    // post would be refused.
    pending_ = Pending::None;
    records_.clear();
    current_.reset();
    return true;
  }
  bool home() { return post() && moveTo(1, true); }
  // nRecords() is evaluated after post() has succeeded, so a record just posted is already
  // counted.
  bool end() { return post() && moveTo(nRecords(), true); }
  bool next() {
    if (!post()) return false;
    const qint64 at = position();
    return at != 0 && at < nRecords() && moveTo(at + 1, false);
  }
  bool prior() {
    if (!post()) return false;
    const qint64 at = position();
    return at > 1 && moveTo(at - 1, false);
  }
  bool moveToRecord(qint64 number) { return post() && moveTo(number, false); }
  bool locate(int field, const QVariant& value, bool next) {
    if (!post()) return false;
    // Searching on needs a record to start after. Without one the call fails instead of falling
    // back to a search from the top.
    if (next && !current_) return false;
    const auto view = visible();
    // position() counts from 1 and the loop index from 0, so starting at the position already
    // skips the current record: from position 2 the loop begins at index 2, the third record. A
    // search without next starts at index 0.
    const qint64 from = next ? position() : 0;
    for (size_t i = static_cast<size_t>(from); i < view.size(); ++i) {
      const QVariant have = field == 1 ? view[i]->id : view[i]->name;
      // A null value looks for blank fields. IDs compare by value and names by case-folded text,
      // and a blank name is ruled out first because it would otherwise turn into an empty string.
      const bool equal = value.isNull() ? have.isNull()
                         : field == 1
                             ? have == value
                             : !have.isNull() && have.toString().toCaseFolded() == value.toString().toCaseFolded();
      if (equal) {
        current_ = view[i]->serial;
        return true;
      }
    }
    return false;
  }
  bool setFilter(std::optional<std::set<qint64>> filter) {
    if (!post()) return false;
    filter_ = std::move(filter);
    // The result is ignored on purpose of the contract: a filter that matches nothing is still set
    // successfully, and leaves no current record.
    moveTo(1, true);
    return true;
  }
  bool scan(std::vector<Record>* seen) {
    if (!post()) return false;
    for (const Record* record : visible()) seen->push_back(*record);
    // A completed scan ends on the last visible record, which later steps then use as their
    // starting point.
    if (!visible().empty()) current_ = visible().back()->serial;
    return true;
  }

 private:
  enum class Pending { None, Insert, Change };

  const Record* currentRecord() const {
    for (const Record& record : records_) {
      if (current_ && record.serial == *current_) return &record;
    }
    return nullptr;
  }
  bool isVisible(int serial) const {
    for (const Record* record : visible()) {
      if (record->serial == serial) return true;
    }
    return false;
  }
  // Keyed: by ID; otherwise a record keeps the place it was added at.
  void place(const Record& record) {
    // A new record has the highest serial and goes to the end, while a changed one returns to its
    // old place: serial 2 put back among 1, 3 lands before 3. Tables with KeyKind::Index take this
    // path too.
    if (!keyed_) {
      const auto at =
          std::find_if(records_.begin(), records_.end(), [&](const Record& r) { return r.serial > record.serial; });
      records_.insert(at, record);
      return;
    }
    // post() has already refused blank and duplicate IDs for keyed tables, so the order by ID has
    // no ties.
    const auto at = std::find_if(records_.begin(), records_.end(),
                                 [&](const Record& r) { return r.id.toLongLong() > record.id.toLongLong(); });
    records_.insert(at, record);
  }
  void eraseSerial(int serial) {
    records_.erase(
        std::remove_if(records_.begin(), records_.end(), [&](const Record& r) { return r.serial == serial; }),
        records_.end());
  }
  void standNear(qint64 position) {
    const auto view = visible();
    // The empty view has to be handled first, since std::clamp is undefined when its upper bound
    // is below its lower one. Otherwise position 0 becomes the first record and a position past
    // the end the last.
    if (view.empty()) {
      current_.reset();
      return;
    }
    current_ = view[static_cast<size_t>(std::clamp<qint64>(position, 1, static_cast<qint64>(view.size())) - 1)]->serial;
  }
  // clearWhenNone: home/end/filter leave no current record on an empty view.
  bool moveTo(qint64 number, bool clearWhenNone) {
    const auto view = visible();
    if (number < 1 || number > static_cast<qint64>(view.size())) {
      // A number out of range on a view that has records leaves the current record alone, as a
      // failed move should.
      if (clearWhenNone && view.empty()) current_.reset();
      return false;
    }
    current_ = view[static_cast<size_t>(number - 1)]->serial;
    return true;
  }

  bool keyed_;
  std::vector<Record> records_;
  int serials_ = 0;
  std::optional<std::set<qint64>> filter_;
  // Holds a serial and not an index, so it still names the same record when others are inserted,
  // removed or reordered around it.
  std::optional<int> current_;
  Pending pending_ = Pending::None;
  Record buffer_;
  // This and savedPosition_ have a meaning only while an insert is pending; each insert()
  // overwrites them.
  std::optional<int> savedSerial_;
  qint64 savedPosition_ = 1;
};

struct Setting {
  const char* name;
  KeyKind keyKind;
  bool filtered;
  const char* table;
};

// GoogleTest finds this by argument-dependent lookup and prints the setting's name in place of its
// raw bytes.
void PrintTo(const Setting& setting, std::ostream* out) { *out << setting.name; }

class CursorModelTest : public TablesTest, public ::testing::WithParamInterface<Setting> {};

// Comparing text lets an invalid QVariant equal a typed null, and an int equal a qint64 of the
// same value.
QString describe(const QVariant& value) { return value.isNull() ? QStringLiteral("blank") : value.toString(); }

// Both sides start with an empty table. Each step draws one operation, applies it to the model and
// to the cursor, then compares the return value and the state that can be seen from outside.
TEST_P(CursorModelTest, RandomOperationsMatchTheModel) {
  const Setting setting = GetParam();
  const QString table = QString::fromUtf8(setting.table);
  makeTable(table, peopleStructure(setting.keyKind));
  // KeyKind::Index counts as unkeyed here: the model then allows blank and repeated IDs and keeps
  // records in the order they were added.
  const bool keyed = setting.keyKind == KeyKind::Unique;
  CursorModel model(keyed);
  tCursor cursor;
  ASSERT_TRUE(cursor.open(table));
  ASSERT_TRUE(cursor.edit());

  // A fixed seed for each key kind and filter setting makes a failing run repeatable with the same
  // standard library; the distribution's results may differ between libraries.
  const unsigned seed = 20240601u + static_cast<unsigned>(setting.keyKind) * 7 + (setting.filtered ? 1 : 0);
  std::mt19937 random(seed);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const QStringList names = {QStringLiteral("alpha"), QStringLiteral("ALPHA"), QStringLiteral("Beta"),
                             QStringLiteral("gamma")};
  auto randomId = [&]() -> QVariant {
    // One ID in 16 is blank and the others come from just 14 values, so key clashes, blank keys
    // and successful locates all turn up often.
    if (pick(0, 15) == 0) return QVariant();
    return QVariant::fromValue<qint64>(pick(1, 14));
  };
  auto randomFilter = [&] {
    std::set<qint64> ids;
    // This is the number of draws. Repeated draws merge in the set, so a filter holds between one
    // and eight IDs.
    const int count = pick(1, 8);
    for (int i = 0; i < count; ++i) ids.insert(pick(1, 14));
    return ids;
  };
  // Gives the filter in the text form the cursor takes: the set 2, 5 becomes "2 OR 5".
  auto filterText = [](const std::set<qint64>& ids) {
    QStringList texts;
    for (qint64 id : ids) texts << QString::number(id);
    return texts.join(QStringLiteral(" OR "));
  };

  for (int step = 0; step < 2000; ++step) {
    QString op;
    bool expected = false;
    bool actual = false;
    // The bounds below are cumulative percentages: insert gets 0 to 13, set ID 14 to 29, and so
    // on. empty has just 98 and 99, so that the table has time to fill between two of them.
    const int choice = pick(0, 99);
    if (choice < 14) {
      op = QStringLiteral("insertRecord");
      expected = model.insert();
      actual = cursor.insertRecord();
    } else if (choice < 30) {
      const QVariant id = randomId();
      op = QStringLiteral("set ID %1").arg(describe(id));
      expected = model.set(1, id);
      // The ID is addressed by a lower-case name and the Name field by number, so both ways of
      // naming a field are exercised.
      actual = cursor.setFieldValue(QStringLiteral("id"), id);
    } else if (choice < 38) {
      const QVariant name = pick(0, 6) == 0 ? QVariant() : QVariant(names[pick(0, 3)]);
      op = QStringLiteral("set Name %1").arg(describe(name));
      expected = model.set(2, name);
      actual = cursor.setFieldValue(2, name);
    } else if (choice < 48) {
      op = QStringLiteral("updateRecord");
      expected = model.post();
      actual = cursor.updateRecord();
    } else if (choice < 51) {
      op = QStringLiteral("cancelRecord");
      expected = model.cancel();
      actual = cursor.cancelRecord();
    } else if (choice < 56) {
      op = QStringLiteral("deleteRecord");
      expected = model.remove();
      actual = cursor.deleteRecord();
    } else if (choice < 64) {
      const QVariant id = QVariant::fromValue<qint64>(pick(1, 14));
      const bool next = pick(0, 1) == 1;
      op = QStringLiteral("%1 ID %2").arg(next ? "locateNext" : "locate", describe(id));
      expected = model.locate(1, id, next);
      actual = next ? cursor.locateNext(1, id) : cursor.locate(1, id);
    } else if (choice < 67) {
      const QString name = names[pick(0, 3)];
      const bool next = pick(0, 1) == 1;
      op = QStringLiteral("%1 Name %2").arg(next ? "locateNext" : "locate", name);
      expected = model.locate(2, name, next);
      actual = next ? cursor.locateNext(2, name) : cursor.locate(2, name);
    } else if (choice < 70) {
      op = QStringLiteral("home");
      expected = model.home();
      actual = cursor.home();
    } else if (choice < 73) {
      op = QStringLiteral("end");
      expected = model.end();
      actual = cursor.end();
    } else if (choice < 79) {
      op = QStringLiteral("nextRecord");
      expected = model.next();
      actual = cursor.nextRecord();
    } else if (choice < 83) {
      op = QStringLiteral("priorRecord");
      expected = model.prior();
      actual = cursor.priorRecord();
    } else if (choice < 89) {
      // Reaches from 0 to one past the last record, so both refused ends are tried. The bound
      // comes from the model, which keeps the sequence of draws independent of the cursor.
      const qint64 number = pick(0, static_cast<int>(model.nRecords()) + 1);
      op = QStringLiteral("moveToRecord %1").arg(number);
      expected = model.moveToRecord(number);
      actual = cursor.moveToRecord(number);
    } else if (choice < 95) {
      // In a filtered setting three draws in four set a new filter and the rest remove it. An
      // unfiltered setting just repeats the call with no conditions.
      if (setting.filtered && pick(0, 3) != 0) {
        const std::set<qint64> ids = randomFilter();
        op = QStringLiteral("setGenFilter %1").arg(filterText(ids));
        expected = model.setFilter(ids);
        actual = cursor.setGenFilter({{QStringLiteral("ID"), filterText(ids)}});
      } else {
        op = QStringLiteral("setGenFilter (none)");
        expected = model.setFilter(std::nullopt);
        actual = cursor.setGenFilter({});
      }
    } else if (choice < 98) {
      op = QStringLiteral("scan");
      std::vector<Record> seen;
      expected = model.scan(&seen);
      QList<QVariantList> rows;
      actual = cursor.scan([&] {
        rows << QVariantList{cursor.fieldValue(1), cursor.fieldValue(2)};
        return true;
      });
      if (expected && actual) {
        // These checks run before the SCOPED_TRACE below exists, so they add the step number
        // themselves.
        ASSERT_EQ(static_cast<size_t>(rows.size()), seen.size()) << "step " << step;
        for (size_t i = 0; i < seen.size(); ++i) {
          EXPECT_EQ(describe(rows[static_cast<qsizetype>(i)][0]), describe(seen[i].id)) << "step " << step;
          EXPECT_EQ(describe(rows[static_cast<qsizetype>(i)][1]), describe(seen[i].name)) << "step " << step;
        }
      }
    } else {
      op = QStringLiteral("empty");
      expected = model.empty();
      actual = cursor.empty();
    }

    // Placed after the branches because op is known only then; it labels the comparisons in the
    // rest of this step.
    SCOPED_TRACE(QStringLiteral("%1 seed %2 step %3: %4").arg(setting.name).arg(seed).arg(step).arg(op).toStdString());
    // ASSERT ends the run at the first difference, since after it the two sides would no longer be
    // in comparable states.
    ASSERT_EQ(actual, expected) << cursor.errorText().toStdString();
    ASSERT_EQ(cursor.hasPendingRecord(), model.hasPending());
    ASSERT_EQ(cursor.nRecords(), model.nRecords());
    ASSERT_EQ(cursor.recNo(), model.recNo());
    ASSERT_EQ(describe(cursor.fieldValue(1)), describe(model.value(1)));
    ASSERT_EQ(describe(cursor.fieldValue(2)), describe(model.value(2)));
    if (step % 10 == 0) {
      // What is on disk, read through a second cursor, is the model's table.
      const QList<QVariantList> rows = readAll(table);
      // The comparison uses all stored records and not the filtered view. A pending record is not
      // among them, so this also shows that nothing unposted has reached the table.
      ASSERT_EQ(static_cast<size_t>(rows.size()), model.records().size());
      for (size_t i = 0; i < model.records().size(); ++i) {
        ASSERT_EQ(describe(rows[static_cast<qsizetype>(i)][0]), describe(model.records()[i].id)) << i;
        ASSERT_EQ(describe(rows[static_cast<qsizetype>(i)][1]), describe(model.records()[i].name)) << i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, CursorModelTest,
                         ::testing::Values(Setting{"keyed", KeyKind::Unique, false, "MODEL.DB"},
                                           Setting{"keyed filtered", KeyKind::Unique, true, "MODEL.DB"},
                                           Setting{"unkeyed", KeyKind::None, false, "MODEL.DB"},
                                           Setting{"unkeyed filtered", KeyKind::None, true, ":PRIV:MODEL.DB"},
                                           Setting{"indexed filtered", KeyKind::Index, true, ":PRIV:MODEL.DB"}),
                         [](const ::testing::TestParamInfo<Setting>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "keyed filtered" becomes "keyed_filtered".
                           QString name = QString::fromUtf8(info.param.name);
                           name.replace(QLatin1Char(' '), QLatin1Char('_'));
                           return name.toStdString();
                         });

}  // namespace
}  // namespace host::testing
