// Commands around the message list: clearing it and the find command.
#include "VXMain.h"

void TFormMain::menu_tool_MsgClearClick() {
    Infos.Clear();
    RefreshInfoList();
}

void TFormMain::Act_find_FindItemExecute(QAction*) {}
