#pragma once

// The customer screen's card devices: set-up on activation, "읽기",
// "배출", the card write-back after a money dialog and closing, installed
// as TFrmSales handlers when the program registers its screens.
void InstallCardDevices();
