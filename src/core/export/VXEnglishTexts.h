#pragma once
// One language for the command line: its own texts and the core's file errors are Japanese under
// a Japanese locale and English under any other.
#include <QString>

// The messages locale as the C library chooses it: LC_ALL, else LC_MESSAGES, else LANG; Japanese
// when it names "ja" (ja, ja_JP.UTF-8, ...).
bool VXJapaneseLocale();

// Puts English texts in place of the string table's texts that the export, the project reader and
// the file errors show. Call it first thing, before any thread starts: the table is read
// unguarded afterwards.
void VXUseEnglishTexts();
