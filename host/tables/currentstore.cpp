/*
 * Hands out one process-wide store, falling back to a static folder store while none is set.
 */
#include "host/tables/internal/currentstore.h"

#include "host/store/folder/folderstore.h"

namespace host {

namespace {

Store* chosen = nullptr;

}  // namespace

Store& currentStore() {
  static FolderStore folder;
  return chosen ? *chosen : folder;
}

void setCurrentStore(Store* store) { chosen = store; }

}  // namespace host
