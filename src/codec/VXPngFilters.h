#pragma once
// PNG row filters undone straight into QImage's BGRA rows, and premultiplying, with SSE2 (and
// AVX2 where the processor has it) or byte by byte elsewhere. Used by the PNG fast path.
#include <QtGlobal>

#include <cstddef>

// Filter types 0 (none) to 4 (Paeth).
inline constexpr uchar VXPngFilterMax = 4;

// Filtered RGB bytes spread to B, G, R, 0.
void VXSpreadRgb(const uchar* in, uchar* out, size_t pixels);

// One row of n pixels, in from its filtered bytes (RGBA), prev the row above (zeros for the
// first), out in BGRA order.
void VXUnfilterRgba(uchar filter, const uchar* in, const uchar* prev, uchar* out, size_t n);
// The same for RGB rows already spread (B, G, R, any); the fourth byte is set to 255.
void VXUnfilterRgbx(uchar filter, const uchar* in, const uchar* prev, uchar* out, size_t n);

// Four rows at once, in[k] readable from 16 bytes before to 32 bytes after its pixels, prev
// (the row above out[0]) to 32 bytes after its end.
void VXUnfilterRgba4(const uchar* const in[4], const uchar* prev, uchar* const out[4],
                     const uchar filters[4], size_t n);
void VXUnfilterRgbx4(const uchar* const in[4], const uchar* prev, uchar* const out[4],
                     const uchar filters[4], size_t n);
// Eight rows at once, in[k] readable from 32 bytes before to 64 bytes after its pixels, prev to
// 64 bytes after its end.
void VXUnfilterRgba8(const uchar* const in[8], const uchar* prev, uchar* const out[8],
                     const uchar filters[8], size_t n);
void VXUnfilterRgbx8(const uchar* const in[8], const uchar* prev, uchar* const out[8],
                     const uchar filters[8], size_t n);
// Sixteen rows at once, each readable as for eight.
void VXUnfilterRgba16(const uchar* const in[16], const uchar* prev, uchar* const out[16],
                      const uchar filters[16], size_t n);
void VXUnfilterRgbx16(const uchar* const in[16], const uchar* prev, uchar* const out[16],
                      const uchar filters[16], size_t n);
void VXUnfilterRgba32(const uchar* const in[32], const uchar* prev, uchar* const out[32],
                      const uchar filters[32], size_t n);
void VXUnfilterRgbx32(const uchar* const in[32], const uchar* prev, uchar* const out[32],
                      const uchar filters[32], size_t n);

// Premultiplies a row of BGRA pixels as qPremultiply does; returns the AND of its pixels.
quint32 VXPremultiplyRow(const uchar* src, uchar* dst, size_t n);

// Lets the AVX2 kernels run where the processor has them (the default); false keeps to SSE2.
void VXPngFiltersAllowAvx2(bool allow);
