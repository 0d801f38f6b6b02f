#pragma once
class TFrmMain;

// Ties each menu item to the screen it opens, and the exit check.
void RegisterScreens(TFrmMain *main);
