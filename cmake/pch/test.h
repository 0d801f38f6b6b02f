// Precompiled once for every test program.
#pragma once
#include "ui.h"
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
