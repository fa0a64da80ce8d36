#pragma once
// A fast deflate encoder for the PNG writer's quick level: bytes, and runs that repeat the
// four bytes before them (a pixel), one Huffman code per block made for that block. Several
// times faster than zlib's fastest level, about as small on pictures.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

class TVXHuffDeflate {
public:
    // Appends the data as one or more blocks to out.
    void Add(const uint8_t* data, size_t n, QByteArray& out);
    // Ends the stream (last) or the part, on a byte boundary either way, so that another
    // part's blocks may follow.
    void Finish(bool last, QByteArray& out);
    // The bits not yet in whole bytes (fewer than 8 once the whole bytes went to out), so that
    // a stream coded in pieces on several threads can be joined bit for bit; Resume carries on
    // from such bits.
    void TakeBits(uint64_t& bits, unsigned& count, QByteArray& out);
    void Resume(uint64_t bits, unsigned count) {
        FBits = bits;
        FCount = count;
    }

private:
    void Block(const uint8_t* data, size_t n, QByteArray& out);
    void Put(uint32_t bits, unsigned count, uint8_t*& p);
    void FlushWhole(uint8_t*& p);
    void FlushBytes(uint8_t*& p);

    uint64_t FBits = 0;
    unsigned FCount = 0;
    std::vector<uint16_t> FSymbols; // of the block being coded
};

// Code lengths of at most maxLen bits for the given frequencies (symbols of frequency 0 get
// 0), giving at least two symbols a code. Exposed for tests.
void VXHuffmanLengths(const uint32_t* freq, unsigned n, unsigned maxLen, uint8_t* lens);
