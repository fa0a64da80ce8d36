// The external command menu ("コマンド") built from the command file.
#include "VXMain.h"

void TFormMain::BuildCommandMenu() {}
void TFormMain::Act_tool_CommandUpExecute() {}
