#pragma once
// Reading a driver script line into its words: words are separated by blanks; "#"
// at the start of a word outside quotes starts a comment; a word in double quotes
// may hold blanks or be empty, and in it \n is a line break, \" a quote and \\ a
// backslash.

#include <QString>
#include <QStringList>

// False with a reason for an unclosed quote.
bool splitScriptLine(const QString& line, QStringList* words, QString* error);
