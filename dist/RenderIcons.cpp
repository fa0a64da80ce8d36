// Renders the program's SVG icon as PNG files of the sizes the desktop looks for:
// RenderIcons SVG OUTDIR SIZE... writes OUTDIR/SIZExSIZE/apps/NAME.png, NAME being the SVG's.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Exits with 2 for a bad command line and 1 when reading or writing fails. Sizes are handled in
// order and the first failure ends the run, so icons already written for earlier sizes stay.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: RenderIcons SVG OUTDIR SIZE...\n", stderr);
        return 2;
    }
    const QString svg = QString::fromLocal8Bit(argv[1]);
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "RenderIcons: cannot read %s\n", argv[1]);
        return 1;
    }
    // Drops only the last suffix: "a.b.svg" gives "a.b".
    const QString name = QFileInfo(svg).completeBaseName();
    for (int i = 3; i < argc; ++i) {
        // Text that is no number converts to 0, so the range check below rejects it too.
        const int size = QString::fromLatin1(argv[i]).toInt();
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "RenderIcons: bad size %s\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, which would show wherever the drawing is
        // transparent.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(outDir).arg(size);
        const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!QDir().mkpath(dir) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "RenderIcons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
