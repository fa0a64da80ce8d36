#pragma once
// A deflate decoder for data that is wholly in memory, faster than zlib's streaming inflate.
// It rejects everything that zlib rejects (and a little more: distances beyond the window the
// stream's header names), so a caller may fall back to zlib on any failure.
#include <cstddef>

// Bytes after outLen that the decoder may scribble on.
inline constexpr size_t VXInflateSlack = 16;

// Decodes the raw deflate stream at the start of in (no zlib header), which must produce
// exactly outLen bytes and end with its final block. out holds outLen + VXInflateSlack bytes;
// window is the largest distance allowed. On success *used is the number of whole bytes the
// stream took. False for any fault: a broken code, too little or too much output, a distance
// too far back, input that ends early.
bool VXInflate(const unsigned char* in, size_t inLen, unsigned char* out, size_t outLen,
               size_t window, size_t* used);
