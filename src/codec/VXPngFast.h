#pragma once
// The PNG decoders: a fast path of our own for the files that nearly every program writes, and
// libpng for everything else. VXDecodePng (VXDecoders.h) tries the first, then the second.
#include "VXDecoders.h"

class QFile;

// Decodes a flawless 8-bit RGB or RGBA file that is not interlaced and has no PLTE or tRNS
// chunk, with libdeflate (or ISA-L) and our own row filters, checking every chunk's CRC and the
// image data's Adler-32. Returns false, leaving out untouched and the file at any position, for
// every other file and at the first doubt (broken, truncated or over-long data, a zlib window
// under 32 KiB): the caller then reads the file with libpng from its start, which decides. What it
// decodes, it decodes exactly as VXDecodePngLib does; for an RGBA picture it also fills
// out.Premultiplied.
bool VXDecodePngFast(QFile& file, TVXDecoded& out);

// How the fast path inflates: pictures up to 64 MiB of image data whole in memory with
// libdeflate, larger ones (and pictures of which only the first rows are wanted) a band at a
// time with ISA-L. Tests ask for either.
enum class TVXPngInflate { Auto, Whole, Banded };
bool VXDecodePngFast(QFile& file, TVXDecoded& out, TVXPngInflate how);

// Decodes any PNG through libpng.
bool VXDecodePngLib(QFile& file, TVXDecoded& out);
