/*
 * Tells server targets from other text, rejects a target that carries a password, and masks
 * passwords in text meant for messages. Connection::open() asks isServerTarget() first and calls
 * checkTarget() only when it says yes; other text is taken as a service name. Keywords and syntax
 * are judged by libpq's own option list and parser, so they match the library in use.
 */
#include "host/store/server/connectiontarget.h"

#include <libpq-fe.h>

#include <QRegularExpression>

namespace host::server {

namespace {

bool isUri(const QString& text) {
  return text.startsWith(QStringLiteral("postgresql://"), Qt::CaseInsensitive) ||
         text.startsWith(QStringLiteral("postgres://"), Qt::CaseInsensitive);
}

// True when word is one of libpq's connection keywords ("host", "dbname", ...).
bool isConnectionKeyword(const QString& word) {
  // The list ends at an entry with a null keyword; a null list, when memory runs out, counts as no
  // match.
  PQconninfoOption* defaults = PQconndefaults();
  bool found = false;
  for (const PQconninfoOption* option = defaults; option && option->keyword; ++option)
    found = found || word == QLatin1String(option->keyword);
  PQconninfoFree(defaults);
  return found;
}

}  // namespace

bool isServerTarget(const QString& text) {
  const QString trimmed = text.trimmed();
  if (isUri(trimmed)) return true;
  // A folder may be named "old=2019"; a connection string begins with a keyword.
  static const QRegularExpression keyword(QStringLiteral("^([A-Za-z_]+)\\s*="));
  const QRegularExpressionMatch match = keyword.match(trimmed);
  return match.hasMatch() && isConnectionKeyword(match.captured(1));
}

bool checkTarget(const QString& target, Status* error) {
  char* parseError = nullptr;
  // PQconninfoParse sets only the values the text itself gives, without defaults, so a password
  // from PGPASSWORD or a service file does not get the target rejected.
  PQconninfoOption* options = PQconninfoParse(target.toUtf8().constData(), &parseError);
  if (!options) {
    const QString why = parseError ? QString::fromUtf8(parseError).trimmed() : QStringLiteral("out of memory");
    PQfreemem(parseError);
    *error = {StatusCode::InvalidValue, withoutPasswords(QStringLiteral("Not a server connection: %1").arg(why))};
    return false;
  }
  bool holdsPassword = false;
  for (const PQconninfoOption* option = options; option->keyword; ++option) {
    if (qstrcmp(option->keyword, "password") == 0 && option->val && *option->val) holdsPassword = true;
  }
  PQconninfoFree(options);
  if (holdsPassword) {
    *error = {StatusCode::InvalidValue,
              QStringLiteral("The server connection names a password; leave it out and keep it in a password "
                             "file (PGPASSFILE, ~/.pgpass) or a service file, so it never stands on a command "
                             "line")};
    return false;
  }
  return true;
}

QString withoutPasswords(const QString& text, const QString& knownPassword) {
  QString result = text;
  // A quoted value runs to its closing quote, or on to the end of a text cut short; an unquoted
  // one stops at white space or &. "password='a b' port=1" becomes "password=*** port=1".
  static const QRegularExpression keyword(QStringLiteral("(password\\s*=\\s*)('(?:[^'\\\\]|\\\\.)*'?|[^\\s&]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
  result.replace(keyword, QStringLiteral("\\1***"));
  static const QRegularExpression uriUser(QStringLiteral("(postgres(?:ql)?://[^:/@\\s]*):[^@\\s]*@"),
                                          QRegularExpression::CaseInsensitiveOption);
  result.replace(uriUser, QStringLiteral("\\1:***@"));
  // A very short password would also match inside ordinary words and garble the message.
  if (knownPassword.size() >= 4) result.replace(knownPassword, QStringLiteral("***"));
  return result;
}

}  // namespace host::server
