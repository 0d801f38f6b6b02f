#include "Session.h"
#include "data/DeletionLog.h"

bool Session::LoggedIn = false;
QString Session::CurrentUser;
QString Session::CurrentLevel;

namespace {
// The deletion log names whoever is logged in.
[[maybe_unused]] const bool kActorSet = [] {
    DeletionLog::setActorSource([] { return Session::CurrentUser; });
    return true;
}();
} // namespace
