#pragma once
// The server store the session's tables live on, or nullptr on the folder store
// (storechoice.h). Internal to the table API.

namespace host::server {
class ServerStore;
}

namespace host {

server::ServerStore* sessionServerStore();

}  // namespace host
