#pragma once
class TFrmMain;

// Ties each menu item to the screen it opens.
void RegisterScreens(TFrmMain *main);
