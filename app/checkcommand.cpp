#include "app/checkcommand.h"

#include "app/hostcommands.h"
#include "host/store/recordrules.h"
#include "host/tables/tcursor.h"
#include "records/catalogue.h"

namespace {

constexpr int kCannotRead = 3;

}  // namespace

int runCheck(const CommandCall& call) {
  if (!applyFolders(call)) return kCannotRead;
  host::tCursor documents;
  if (!documents.open(records::kMainTable)) {
    call.err << "check: cannot read " << records::kMainTable << ": " << documents.errorText() << '\n';
    return kCannotRead;
  }
  const host::TableStructure& structure = documents.structure();
  qint64 read = 0;
  qint64 impossible = 0;
  const bool scanned = documents.scan([&] {
    QVariantList values;
    values.reserve(structure.fields.size());
    for (int field = 1; field <= structure.fields.size(); ++field) values << documents.fieldValue(field);
    ++read;
    const host::Status date = host::impossibleDate(structure, values);
    if (!date.isOk()) {
      ++impossible;
      call.out << structure.fields.value(0).name << ' ' << host::displayValue(values.value(0)) << ": " << date.message()
               << '\n';
    }
    return true;
  });
  if (!scanned) {
    call.err << "check: cannot read " << records::kMainTable << ": " << documents.errorText() << "; " << read
             << " documents were checked\n";
    return kCannotRead;
  }
  if (impossible > 0) {
    call.out << impossible << " of " << read
             << " documents hold a date that cannot exist; nothing was changed. Put each right on the record form.\n";
    return 1;
  }
  call.out << "Every date of the " << read << " documents can exist.\n";
  return 0;
}
