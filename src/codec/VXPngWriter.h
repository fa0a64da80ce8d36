#pragma once
// The PNG writer of the export: RGB32 images as opaque RGB files, any other format as RGBA (not
// premultiplied). Levels 0 to 3 are our own (one row filter, our Huffman encoder at level 1 on
// every processor, the others' canvas deflated in two halves on two threads); levels 4 to 9
// choose a filter per row and are deflated by libdeflate, or for canvases of over 64 MiB of rows
// by libpng and zlib.
#include <QImage>
#include <QString>

class QSaveFile;

// Checks the level and opens the file for writing; the reason when it cannot, else empty.
QString VXOpenPngOutput(QSaveFile& file, int level);

// Writes the image into the file opened by VXOpenPngOutput and commits it, so that the file is
// replaced only once it is complete. The reason when it fails (the file is then left as it was),
// else empty. threads: how many code level 1's rows (0: one a processor); the file is the same
// for any number.
QString VXWritePng(QSaveFile& file, const QImage& image, int level, int threads = 0);
