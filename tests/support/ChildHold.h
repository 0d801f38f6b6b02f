#pragma once
#include <cstdio>

// A child process that must be killed at a chosen step waits here. It
// blocks on its standard input, which the parent's QProcess holds open, so
// it needs no timed sleep and still ends by itself if the parent dies
// (the pipe closes).
inline void holdUntilKilled()
{
    while (std::getchar() != EOF) {
    }
}
