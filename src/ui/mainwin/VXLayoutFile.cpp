// The window layout file: read while the window is created, written when it closes.
#include "VXMain.h"

void TFormMain::ReadLayout(const QString&) {}
void TFormMain::WriteLayout(const QString&) {}
