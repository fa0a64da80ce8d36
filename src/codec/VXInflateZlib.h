#pragma once
// Inflating a zlib stream that is wholly in memory, with libdeflate (a maintained and fuzzed
// decoder, faster than zlib's streaming inflate), its Adler-32 checked.
#include <cstddef>

// Decodes the zlib stream at the start of in (header, deflate data, Adler-32), which must
// produce exactly outLen bytes into out. On success *used is the number of bytes the stream
// took, its check value included; what follows is not looked at. False for any fault: a header
// that is not deflate with a window of at most 32 KiB or that asks for a preset dictionary, a
// broken code, too little or too much output, a wrong check value, input that ends early.
// A window smaller than the header names is not enforced: callers that must refuse a distance
// beyond it look at the header themselves.
bool VXInflateZlib(const unsigned char* in, size_t inLen, unsigned char* out, size_t outLen,
                   size_t* used);

// The Adler-32 of a zlib stream's data, adler (1 for none yet) carried on over len more bytes:
// libdeflate's vector code, many times as fast as zlib's here (62 against 3.5 GB/s).
unsigned VXAdler32(unsigned adler, const unsigned char* data, size_t len);
