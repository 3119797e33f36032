#pragma once
// The per-user runtime directory in which the thread-message queues and the
// name server's table live. Only the user who owns it (and root) can enter it;
// that is what keeps other users' processes away from both.

#include <string>

namespace tavimo {

// "/run/user/<uid>/tavimo" when the session manager made "/run/user/<uid>" for
// this user, else "/tmp/tavimo-<uid>". It is created with mode 0700 when
// missing. An existing directory is accepted only when it is a real directory
// (not a symlink) owned by the calling user with no access for group or others;
// anything else gives the empty text, and the caller then fails as though the
// service were absent (someone else planted it: never use it).
std::string UserRuntimeDir();

} // namespace tavimo
