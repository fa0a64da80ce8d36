// Commands around the message list.
#include "VXMain.h"

void TFormMain::menu_tool_MsgClearClick() {
    Session.Infos.Clear();
    Session.RefreshInfoList();
}
