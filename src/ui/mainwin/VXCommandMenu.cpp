// The external command menu ("コマンド") built from the command file.
#include "VXMain.h"

// Not built yet: the submenu stays empty.
void TFormMain::BuildCommandMenu() {}
