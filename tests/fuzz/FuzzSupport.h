#pragma once
// Helpers of the fuzz targets: the input as a file, and a check that stops the run loudly.
#include "VXDecoders.h"

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>

// The bytes as an open, seekable file in memory (read only, at its start). The same file is
// reused by every call; it stays valid until the next one.
bool VXFuzzOpen(QFile& file, const uint8_t* data, size_t size);

// The bytes written to a file of that name in a folder of this process; its path.
QString VXFuzzWrite(const char* name, const uint8_t* data, size_t size);

// A broken promise of the code under test: reported as a crash, so libFuzzer keeps the input.
void VXFuzzCheck(bool ok, const char* what);

// Runs a picture decoder on the bytes and checks what a successful decode promises: a picture
// within the size limits. Returns the decoder's result.
bool VXFuzzDecode(const uint8_t* data, size_t size, bool (*decode)(QFile&, TVXDecoded&),
                  TVXDecoded& out);
