// Text decoding on any bytes: UTF-8 or code page 932, byte-order marks, line splitting, and
// code page 932 back and forth.
#include "FuzzSupport.h"
#include "VXTextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString ini = DecodeIniText(bytes);
    const QString bom = DecodeBomText(bytes);
    const QString cp932 = DecodeCp932(bytes);
    SplitTextLines(ini);
    SplitTextLines(bom);
    // Text made of code page 932 characters survives the way there and back.
    const QByteArray encoded = EncodeCp932(cp932);
    if (!cp932.contains(QChar(0xFFFD)) && !cp932.contains(QLatin1Char('?')))
        VXFuzzCheck(DecodeCp932(encoded) == cp932, "code page 932 text does not survive");
    // UTF-8 written and read again is the same text, unless it starts with U+FEFF, which
    // reads as the mark (INI text written by us starts with a section line).
    if (!ini.startsWith(QChar(0xFEFF)))
        VXFuzzCheck(DecodeIniText(EncodeIniText(ini)) == ini, "UTF-8 text does not survive");
    return 0;
}
