#include "Session.h"

bool Session::LoggedIn = false;
QString Session::CurrentUser;
QString Session::CurrentLevel;
