// Placeholder until the INI layer lands.
#include "VXIniFile.h"
