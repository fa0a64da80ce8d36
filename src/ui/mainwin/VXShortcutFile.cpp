// The shortcut file: applied at start and by "Shortcut更新", written by "Shortcut.ini作成".
#include "VXMain.h"

// Not built yet: the default shortcuts stay.
void TFormMain::LoadShortcuts() {}
