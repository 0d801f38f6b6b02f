#pragma once
class QApplication;

// The start-up sequence: one instance, splash, data, login, main window.
int RunTamvo(QApplication &app);
