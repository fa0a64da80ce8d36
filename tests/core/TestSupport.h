#pragma once
// Helpers shared by the core tests.
#include <QString>

// Folder of the pictures made by others, or an empty string when it is not on this machine.
QString TestDataDir();
