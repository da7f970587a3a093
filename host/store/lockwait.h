#pragma once
// How long taking a record lock that another session holds keeps trying before it is
// refused. A lock held for a moment (the counter's, while another user takes a
// number) is had after that short wait; a lock someone really holds (a colleague
// editing the record) is refused once the wait is over.
//
// The one setting: QUENNET_LOCK_WAIT_MS, milliseconds, 2000 when unset or not a
// number; 0 refuses at once.

#include <QtGlobal>

namespace host {

inline constexpr int kDefaultLockWaitMs = 2000;

// The wait in milliseconds, read from the environment on each call.
int recordLockWaitMs();

}  // namespace host
