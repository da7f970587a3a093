#pragma once
// The store the session's tables live on (host/store/store.h): the folder store,
// unless setCurrentStore() put another in its place. tCursor and Table take their
// engines from it when they are made. Internal to the table API.

#include "host/store/store.h"

namespace host {

Store& currentStore();
// store (not owned; nullptr: the folder store again) serves every tCursor and Table
// made from now on. Those already made stay on the store they were made on.
void setCurrentStore(Store* store);

}  // namespace host
