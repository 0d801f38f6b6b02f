#pragma once

// Hands the receipt and label printing to the dialogs that offer them.
void InstallPrinting();
