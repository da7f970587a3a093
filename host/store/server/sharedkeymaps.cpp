#include "host/store/server/sharedkeymaps.h"

namespace host::server {

void SharedKeyMaps::keep(quint32 table, const std::vector<qint64>& keys, qint64 logSeq) {
  const Map kept = maps_.value(table);
  if (kept.keys && kept.logSeq > logSeq) return;  // a newer map is kept already
  maps_.insert(table, Map{std::make_shared<const std::vector<qint64>>(keys), logSeq});
}

}  // namespace host::server
