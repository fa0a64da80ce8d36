// vextal2-render: writes the composite of a project as a PNG file, without a window.
#include "VXError.h"
#include "VXExport.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// %1 .. %3: the export's own limits and default, filled in by HelpText.
const char* const HelpTemplate =
    "Usage: vextal2-render [OPTIONS] PROJECT.kvt OUT.png\n"
    "\n"
    "Writes what the preview of the project shows as a PNG file: the visible items of the\n"
    "visible frames, the bottom frame first, each picture with the transparency saved in the\n"
    "project. Pictures are decoded a few at a time and freed once drawn, so memory\n"
    "stays small.\n"
    "\n"
    "Options:\n"
    "  --canvas origin|bounds|WxH\n"
    "      origin (default): from (0, 0) to the furthest right and bottom edge of any\n"
    "          visible picture, as the preview shows it; parts at negative positions are cut.\n"
    "      bounds: the smallest rectangle that holds every visible picture, negative\n"
    "          positions included.\n"
    "      WxH: a fixed size from (0, 0), for example 1920x1080.\n"
    "      A canvas may be at most %1 pixels a side and %2 pixels in all.\n"
    "  --background transparent|#RRGGBB\n"
    "      transparent (default) keeps the alpha channel; a colour fills the canvas first and\n"
    "      gives an opaque RGB file.\n"
    "  --level 0-9\n"
    "      compression level of the PNG (default %3): 1 is fast, 9 gives the smallest file.\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "A picture that cannot be loaded is left out with a warning naming the file. The output\n"
    "is replaced only once it is complete.\n"
    "\n"
    "Exit status: 0 written; 1 the project cannot be read, nothing is visible, the canvas is\n"
    "empty or too large, or the output cannot be written; 2 bad arguments.\n";

QString HelpText() {
    // Each arg() call fills the lowest-numbered marker still left, so the calls must stay in the
    // order %1, %2, %3.
    return QString::fromLatin1(HelpTemplate)
        .arg(VXMaxCanvasSide)
        .arg(VXMaxCanvasPixels)
        .arg(VXDefaultPngLevel);
}

void PrintLine(FILE* stream, const QString& text) {
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

void Warn(const QString& message) {
    PrintLine(stderr, QStringLiteral("vextal2-render: warning: ") + message);
}

// Hands the code back so that main can report and leave in one statement, "return Fail(...)". Only
// usage errors get the pointer to --help.
int Fail(const QString& message, int code) {
    PrintLine(stderr, QStringLiteral("vextal2-render: error: ") + message +
                          (code == ExitUsage ? QStringLiteral(" (see --help)") : QString()));
    return code;
}

// The options that take a value. main looks here before it fetches the value, so an unknown name
// is reported as unknown and does not swallow the next argument. A new option needs an entry here
// and a branch in ParseOption.
const QStringList KnownOptions = {QStringLiteral("--canvas"), QStringLiteral("--background"),
                                  QStringLiteral("--level")};

// Parses one option; returns an error text, empty when all went well.
QString ParseOption(const QString& name, const QString& value, TVXExportOptions& options) {
    if (name == QLatin1String("--canvas")) {
        if (value == QLatin1String("origin")) {
            options.Canvas = TVXCanvasMode::Origin;
        } else if (value == QLatin1String("bounds")) {
            options.Canvas = TVXCanvasMode::Bounds;
        } else {
            // At most nine digits a side, so toLongLong cannot overflow, and even the product of
            // two such sides stays below 10^18 and fits in 64 bits. "1920x1080" is captured as
            // "1920" and "1080".
            static const QRegularExpression size(QStringLiteral("^([0-9]{1,9})[xX]([0-9]{1,9})$"));
            const QRegularExpressionMatch m = size.match(value);
            if (!m.hasMatch())
                return QStringLiteral("--canvas takes origin, bounds or WxH, not \"%1\"")
                    .arg(value);
            // The options are changed before the size is checked. That does no harm because main
            // ends the run on any error text, so a half-set canvas never reaches the export.
            options.Canvas = TVXCanvasMode::Fixed;
            options.FixedWidth = m.captured(1).toLongLong();
            options.FixedHeight = m.captured(2).toLongLong();
            // The pattern lets zeros through: "0x600" matches and is refused here.
            if (options.FixedWidth < 1 || options.FixedHeight < 1)
                return QStringLiteral("--canvas %1: the canvas is empty").arg(value);
            const QString why = CheckCanvasSize({0, 0, options.FixedWidth, options.FixedHeight});
            if (!why.isEmpty()) return QStringLiteral("--canvas %1: %2").arg(value, why);
        }
    } else if (name == QLatin1String("--background")) {
        // Exactly six hex digits are required, so the three conversions below cannot fail and need
        // no check. "#FF8000" is cut into FF, 80 and 00, giving 255, 128 and 0.
        static const QRegularExpression colour(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        if (value == QLatin1String("transparent"))
            options.Background.reset();
        else if (colour.match(value).hasMatch())
            options.Background =
                qRgb(value.mid(1, 2).toInt(nullptr, 16), value.mid(3, 2).toInt(nullptr, 16),
                     value.mid(5, 2).toInt(nullptr, 16));
        else
            return QStringLiteral("--background takes transparent or #RRGGBB, not \"%1\"")
                .arg(value);
    } else if (name == QLatin1String("--level")) {
        bool ok = false;
        const int level = value.toInt(&ok);
        // The length test refuses spellings that toInt accepts, such as "05" or "+5", leaving just
        // the ten single digits.
        if (!ok || level < 0 || level > 9 || value.size() != 1)
            return QStringLiteral("--level takes a number from 0 to 9, not \"%1\"").arg(value);
        options.Level = level;
    } else {
        // main has already refused names outside KnownOptions, so this is reached only when a name
        // is listed there without a branch here.
        return QStringLiteral("unknown option %1").arg(name);
    }
    return QString();
}

} // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Pictures of the same size come and go one after another: keep their memory for the next
    // one rather than returning it to the system and faulting it in again. Larger blocks than
    // this still go back at once.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    // The top of the heap is given back only when more than 64 MiB lies free there, twice the
    // block limit above, which keeps room for the next picture.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
    QCoreApplication app(argc, argv);
    // Qt's image readers, which read the pictures' sizes, log the faults they meet; the program
    // reports each picture it leaves out itself, in one line.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The first argument is the program's own name and is dropped.
    const QStringList args = QCoreApplication::arguments().mid(1);

    TVXExportOptions options;
    QStringList files;
    bool optionsDone = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // A lone "-" counts as a file name, not as an option. After "--" everything does, so "--
        // -a.kvt out.png" can name a project that starts with a dash.
        if (optionsDone || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            files << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsDone = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            // Takes effect at once: later arguments are not looked at, while a bad option before
            // this one has already ended the run.
            std::fputs(qPrintable(HelpText()), stdout);
            return 0;
        } else if (arg == QLatin1String("--version")) {
            std::fputs("vextal2-render " VX_VERSION "\n", stdout);
            return 0;
        } else {
            // Splits at the first "=" only. "--level=3" has it at index 7, giving the name
            // "--level" and the value "3"; "--level=" gives an empty value, which ParseOption
            // refuses.
            const qsizetype eq = arg.indexOf(QLatin1Char('='));
            const QString name = eq > 0 ? arg.left(eq) : arg;
            if (!KnownOptions.contains(name))
                return Fail(QStringLiteral("unknown option %1").arg(name), ExitUsage);
            QString value;
            if (eq > 0) {
                value = arg.mid(eq + 1);
            } else if (i + 1 < args.size()) {
                // Uses up the next argument whatever it looks like, even one that starts with a
                // dash: "--level --canvas" makes "--canvas" the level, and ParseOption then
                // refuses it.
                value = args[++i];
            } else {
                return Fail(QStringLiteral("%1 needs a value").arg(arg), ExitUsage);
            }
            if (const QString why = ParseOption(name, value, options); !why.isEmpty())
                return Fail(why, ExitUsage);
        }
    }
    // Counted after the loop, so options may stand before, between or after the two file names.
    if (files.size() != 2)
        return Fail(files.size() < 2
                        ? QStringLiteral("a project and an output file are needed")
                        : QStringLiteral("too many arguments: %1").arg(files.join(' ')),
                    ExitUsage);

    try {
        // Warnings go to stderr through Warn and do not change the exit status. A run that leaves
        // out a picture but throws nothing still returns 0.
        ExportProjectFile(files[0], files[1], options, Warn);
    } catch (const EVXError& e) {
        return Fail(e.Message, ExitFailure);
    } catch (const std::exception& e) {
        // Standard exceptions carry plain bytes, which are read in the local encoding to make a
        // QString; EVXError above already holds one.
        return Fail(QString::fromLocal8Bit(e.what()), ExitFailure);
    }
    return 0;
}
