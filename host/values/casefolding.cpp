#include "host/values/casefolding.h"

#include <algorithm>

namespace host {

// In casefoldingtable.cpp, generated.
extern const char kCaseFoldingSource[];
extern const CaseFolding kCaseFoldings[];
extern const int kCaseFoldingCount;

std::span<const CaseFolding> caseFoldings() { return {kCaseFoldings, static_cast<size_t>(kCaseFoldingCount)}; }

const CaseFolding* caseFoldingOf(char32_t c) {
  const std::span<const CaseFolding> table = caseFoldings();
  const auto found = std::lower_bound(table.begin(), table.end(), c,
                                      [](const CaseFolding& entry, char32_t code) { return entry.code < code; });
  return found != table.end() && found->code == c ? &*found : nullptr;
}

const char* caseFoldingSource() { return kCaseFoldingSource; }

}  // namespace host
