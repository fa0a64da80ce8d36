// Placeholder until the text layer lands.
#include "VXTextFile.h"
