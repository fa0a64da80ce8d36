// Icons through Qt's own reader, the format forced so that content of another kind fails.
#include "VXDecoders.h"

#include <QFile>
#include <QImageReader>

namespace {

// Qt refuses images over its allocation limit (256 MB by default); the largest picture we
// accept takes 1 GB as 32-bit pixels. Sizes are checked against our own limit before reading.
void RaiseQtAllocationLimit() {
    static const bool done = [] {
        const int needMb = int((VXMaxPicturePixels * 4) >> 20);
        if (QImageReader::allocationLimit() < needMb) QImageReader::setAllocationLimit(needMb);
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

bool VXDecodeIco(QFile& file, TVXDecoded& out) {
    RaiseQtAllocationLimit();
    QImageReader reader(&file, "ico");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (!VXSizeAllowed(size.width(), size.height())) return false;
    QImage img;
    if (!reader.read(&img) || img.isNull() || img.size() != size) return false;

    out = TVXDecoded();
    out.Image = img.hasAlphaChannel()
                    ? std::move(img).convertToFormat(QImage::Format_ARGB32_Premultiplied)
                    : std::move(img).convertToFormat(QImage::Format_RGB32);
    if (out.Image.isNull()) return false;
    out.Kind = pkNone;
    return true;
}
