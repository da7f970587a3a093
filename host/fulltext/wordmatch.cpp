#include "host/fulltext/wordmatch.h"

namespace host::fulltext {

namespace {

// '*' any run of characters, '?' one character (a code point, as the engines
// count one), everything else itself.
bool globMatches(const QList<uint>& pattern, const QList<uint>& text) {
  qsizetype p = 0, t = 0;
  qsizetype starAt = -1, resumeAt = 0;  // the last '*' seen, and where its run ends now
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || (pattern[p] != u'*' && pattern[p] == text[t]))) {
      ++p, ++t;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starAt = p++;
      resumeAt = t;
    } else if (starAt >= 0) {
      p = starAt + 1;
      t = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace

bool wordMatches(const Word& word, const QString& token) {
  switch (word.kind) {
    case Word::Kind::Exact:
      return token == word.text;
    case Word::Kind::Prefix:
      return token.startsWith(word.text);
    case Word::Kind::Pattern:
      return globMatches(word.text.toUcs4(), token.toUcs4());
  }
  return false;
}

}  // namespace host::fulltext
