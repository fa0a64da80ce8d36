#pragma once
// CRC-32 as zlib's crc32 computes it (the check value of every PNG chunk), several times faster
// where the processor can multiply without carries.
#include <QtGlobal>

#include <cstddef>

quint32 VXCrc32(quint32 crc, const uchar* data, size_t n);
