#pragma once
// The encoding of a text file that an import reads, found from the file or named by
// the user, and the file made UTF-8 for the CSV reader (csvreader.h).
//
// Found: a byte-order mark says UTF-8 or UTF-16 (little or big end first); without
// one, a file that is valid UTF-8 throughout is UTF-8, any other is Windows-1252, as
// spreadsheet programs on Windows save "CSV" (every byte is a character there, so it
// always reads). Named: "utf-8", "utf-16" (a mark says which end first, little end
// first without one) or "windows-1252" ("cp1252" too), ignoring case.

#include <QIODevice>
#include <QString>

namespace host {

enum class TextEncoding { Utf8, Utf16LittleEnd, Utf16BigEnd, Windows1252 };

// The encoding that name says; false when it names none of the above.
bool encodingOfName(const QString& name, TextEncoding* encoding);
// The encoding of the device's text read from its start (the device is left at its
// start); false when it cannot be read.
bool findEncoding(QIODevice* device, TextEncoding* encoding);
// The name a report gives the encoding: "UTF-8", "UTF-16", "Windows-1252".
QString encodingName(TextEncoding encoding);
// Writes the text of in (from its start, its byte-order mark left out) into out as
// UTF-8; false when either cannot be read or written.
bool writeAsUtf8(QIODevice* in, TextEncoding encoding, QIODevice* out);

}  // namespace host
