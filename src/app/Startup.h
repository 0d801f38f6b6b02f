#pragma once
class QApplication;

// The start-up sequence: one instance per computer, splash, the data (one
// program per data folder, nothing lost replaced silently; StartupData),
// login, main window.
int RunTamvo(QApplication &app);
