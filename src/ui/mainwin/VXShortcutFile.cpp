// The shortcut file: applied at start and by "Shortcut更新", written by "Shortcut.ini作成".
#include "VXMain.h"

void TFormMain::LoadShortcuts() {}
void TFormMain::Act_tool_ShortcutUpExecute() {}
void TFormMain::menu_tool_ShortcutSaveClick() {}
