#pragma once
// The lists a document's record carries beside its fields: its manufacturers (each
// as "DC  Dow Corning", the code with the name the manufacturer list gives it), its
// keywords and its names, each in the order the detail tables hold them. Print
// Current shows them on the printed record.

#include <QHash>
#include <QString>
#include <QStringList>

namespace records {

struct DocumentLists {
  QStringList manufacturers;  // "DC  Dow Corning", or "DC" for a code the list lacks
  QStringList keywords;
  QStringList names;
};

// Reads the lists of the document numbered id. False with the reason in *error when
// a detail table or the manufacturer list cannot be read.
bool readDocumentLists(qint64 id, DocumentLists* lists, QString* error);

// "DC  Dow Corning" when names (host::readNameList) holds the code, the code alone
// otherwise.
QString manufacturerWithName(const QString& code, const QHash<QString, QString>& names);

}  // namespace records
