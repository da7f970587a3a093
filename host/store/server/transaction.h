#pragma once
// One transaction on a connection for a block of work that must happen whole:
// begun on construction, rolled back on destruction unless committed. Made while a
// transaction is open already, it is part of that one: it begins, commits and rolls
// back nothing, and the outer transaction decides.

#include "host/status.h"

namespace host::server {

class Connection;

class Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // False (with the reason in *error) when BEGIN failed.
  bool begun(Status* error) const;
  bool commit(Status* error);

 private:
  Connection& connection_;
  bool open_ = false;
  bool nested_ = false;
};

}  // namespace host::server
