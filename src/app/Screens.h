#pragma once
class TFrmMain;

// Ties each menu item to the screen it opens, and the exit check.
void RegisterScreens(TFrmMain *main);
// After a login with the installation's initial password: offers the
// staff register to change it.
void OfferPasswordChange(TFrmMain *main);
