// vextal2-render: writes the composite of a project as a PNG or JPEG file, without a window.
#include "VXDemo.h"
#include "VXEnglishTexts.h"
#include "VXError.h"
#include "VXExport.h"
#include "VXVariants.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Returned through Fail for a run that was asked for correctly but could not be carried out: the
// catch blocks in main use it.
constexpr int ExitFailure = 1;
// Returned for a command line that makes no sense. Fail compares against this value to decide
// whether to point the user to --help.
constexpr int ExitUsage = 2;

// The command line speaks the locale's language: Japanese under a Japanese one, else English.
bool Japanese = false;

// Both literals are read as UTF-8, so the result does not depend on the locale's own encoding.
// Texts with places such as %1 are returned unfilled; the caller chains arg, so the two languages
// must hold the same places. The flag is read at each call, so main has to set it before the first
// message.
QString T(const char* english, const char* japanese) {
    return QString::fromUtf8(Japanese ? japanese : english);
}

// %1 .. %5: the export's own limits and defaults, filled in by HelpText.
const char* const HelpTemplate =
    "Usage: vextal2-render [OPTIONS] PROJECT.kvt OUT.png|OUT.jpg\n"
    "       vextal2-render --variants OUTDIR [VARIANT OPTIONS] PROJECT.kvt\n"
    "       vextal2-render --variants OUTDIR --sets [VARIANT OPTIONS] PROJECT.kvt\n"
    "\n"
    "Writes the composite of the project: the visible items of the visible frames, the\n"
    "bottom frame first, each picture with the transparency saved in the project. OUT's\n"
    "extension chooses the format: .png, or .jpg and .jpeg for a JPEG; any other is refused.\n"
    "Pictures are decoded a few at a time and freed once drawn, so memory stays small.\n"
    "\n"
    "Options:\n"
    "  --canvas origin|bounds|WxH\n"
    "      origin (default): from (0, 0) to the furthest right and bottom edge of any\n"
    "          visible picture; parts at negative positions are cut off, though the preview\n"
    "          scrolls to them.\n"
    "      bounds: the smallest rectangle that holds every visible picture, negative\n"
    "          positions included: everything the preview can show.\n"
    "      WxH: a fixed size from (0, 0), for example 1920x1080.\n"
    "      A canvas may be at most %1 pixels a side and %2 pixels in all. When it cuts off\n"
    "      part of a visible picture, a warning on standard error names the first few.\n"
    "  --background transparent|#RRGGBB\n"
    "      transparent (default) keeps the alpha channel; a colour fills the canvas first and\n"
    "      gives an opaque RGB file. A JPEG has no alpha: it is drawn onto the colour, white\n"
    "      unless one is given.\n"
    "  --level 0-9\n"
    "      compression level of the PNG (default %3): 1 is fast, 9 gives the smallest file.\n"
    "  --quality 1-100\n"
    "      quality of the JPEG (default %6): higher is larger and closer to the composite.\n"
    "  --data FILE.json\n"
    "      also writes a data file: the canvas, and for every file written its offset, size,\n"
    "      choices and the pictures drawn into it (frame, file relative to the project, x, y,\n"
    "      w, h, order from the bottom, the three memos), for a program that places the\n"
    "      parts itself.\n"
    "  --make-demo DIR\n"
    "      instead of exporting, writes a small demo project into DIR (made when missing):\n"
    "      pictures it draws and demo.kvt, whose path it prints. Overwrites nothing.\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Variants (--variants OUTDIR, the folder made when missing):\n"
    "  A frame whose name begins with * is a choice group: every variant draws exactly one\n"
    "  of its items, shown or hidden in the project (a hidden * frame is left out). A frame\n"
    "  whose name begins with ! is drawn with its shown items even when hidden. Other frames\n"
    "  are drawn as saved. One PNG is written for every combination of choices; pictures are\n"
    "  decoded once for the whole set and variants composed on all processors.\n"
    "  --name TEMPLATE\n"
    "      file name below OUTDIR (default %4); a / makes folders. Tokens:\n"
    "      {project} the project file's name without extension; {choices} each group's name\n"
    "      (without its mark), -, the chosen file's name without extension, groups joined by\n"
    "      _; {choice:GROUP} the chosen name of one group; {n} the variant's number from 1,\n"
    "      {n:04} zero-padded to 4 digits. \".png\" is added when missing. The characters\n"
    "      < > : \" \\ | ? * and control characters become _ (and / inside a value). A name\n"
    "      that would leave OUTDIR (.., an absolute path, a link out) or that two variants\n"
    "      share (letter case aside) is refused before anything is written.\n"
    "  --trim union|each|none\n"
    "      union (default): one canvas for all, holding everything any variant can draw, so\n"
    "          every file has one size and offset; each: every file cut to its own\n"
    "          non-transparent bounds (its offset in the data file); none: each variant's\n"
    "          canvas as the plain export's default (from (0, 0)).\n"
    "  --scale F | --fit WxH\n"
    "      scale down by area (0 < F <= 1), or by the largest factor up to 1 that fits the\n"
    "      whole set's canvas into WxH; one factor for every file. Never scales up.\n"
    "  --allow-none   \"none\" (drawing nothing) is one more choice of every group\n"
    "  --max N        refuse a set of more than N variants (default %5), printing the count\n"
    "  --dry-run      print the count and the first names; write nothing\n"
    "  --sets         instead of the combinations, one file for every saved set of the\n"
    "      project (PROJECT.kvt.sets, made in the window's sets list), drawn as the project\n"
    "      with that set applied; the frame marks play no part. {set} in the template is the\n"
    "      set's name, its characters changed as above; {choices} is refused; the default\n"
    "      name is %7. A project without saved sets, or a sets file\n"
    "      that cannot be read, is an error.\n"
    "  --background and --level apply to every file; --canvas does not (see --trim).\n"
    "\n"
    "A picture that cannot be loaded is left out with a warning naming the file. The output\n"
    "is replaced only once it is complete.\n"
    "\n"
    "Exit status: 0 written; 1 the project cannot be read, nothing is visible, the canvas is\n"
    "empty or too large, the output cannot be written, a set of variants is refused (too\n"
    "many, or a name refused), or with --sets the project has no saved sets or its sets file\n"
    "cannot be read; 2 bad arguments.\n";

// The same text in Japanese, with the same places.
const char* const HelpTemplateJa =
    "使い方: vextal2-render [オプション] PROJECT.kvt OUT.png|OUT.jpg\n"
    "        vextal2-render --variants 出力フォルダー [組み合わせのオプション] PROJECT.kvt\n"
    "        vextal2-render --variants 出力フォルダー --sets [組み合わせのオプション] PROJECT.kvt\n"
    "\n"
    "プロジェクトの合成画像を書き出します: 表示中のフレームの表示中のアイテムを、下のフレームから\n"
    "順に、プロジェクトに保存された透過のとおりに描きます。形式は OUT の拡張子で決まります: .png\n"
    "は PNG、.jpg と .jpeg は JPEG で、ほかの拡張子は受け付けません。画像は少しずつ読み込み、\n"
    "描いたら手放すので、メモリは少なくて済みます。\n"
    "\n"
    "オプション:\n"
    "  --canvas origin|bounds|幅x高さ\n"
    "      origin (既定): (0, 0) から、表示中の画像の右端と下端のいちばん遠いところまで。負の\n"
    "          位置にある部分は、プレビューではスクロールして見えても切り取られます。\n"
    "      bounds: 表示中の画像すべてが入る最小の長方形。負の位置も含み、プレビューで見える\n"
    "          ものすべてです。\n"
    "      幅x高さ: (0, 0) からの決まった大きさ。例: 1920x1080\n"
    "      キャンバスは一辺%1ピクセル、全体で%2ピクセルまでです。表示中の画像の一部でも\n"
    "      キャンバスの外にはみ出すと、標準エラーに警告を出し、最初のいくつかの名前を示します。\n"
    "  --background transparent|#RRGGBB\n"
    "      transparent (既定) はアルファチャンネルを残します。色を指定すると先にキャンバスを\n"
    "      その色で塗り、不透明な RGB のファイルになります。JPEG にはアルファがないので、その\n"
    "      色 (指定がなければ白) の上に描きます。\n"
    "  --level 0-9\n"
    "      PNG の圧縮レベル (既定 %3)。1 は速く、9 はいちばん小さいファイルになります。\n"
    "  --quality 1-100\n"
    "      JPEG の品質 (既定 %6)。高いほど大きく、合成画像に近くなります。\n"
    "  --data FILE.json\n"
    "      データファイルも書きます: キャンバスと、書いたファイルごとのオフセット、大きさ、\n"
    "      選んだもの、描いた画像 (フレーム、プロジェクトからの相対パス、x、y、w、h、下からの\n"
    "      順番、三つのメモ)。部品を自分で並べるプログラムのためのものです。\n"
    "  --make-demo DIR\n"
    "      書き出す代わりに、小さなデモプロジェクトを DIR (なければ作ります) に書きます: 描いた\n"
    "      画像と demo.kvt で、そのパスを表示します。何も上書きしません。\n"
    "  --help      この説明を表示して終わります\n"
    "  --version   バージョンを表示して終わります\n"
    "\n"
    "組み合わせ (--variants 出力フォルダー、なければ作ります):\n"
    "  名前が * で始まるフレームは選択グループです: どの組み合わせもそのアイテムをちょうど一つ\n"
    "  描きます (プロジェクトでの表示・非表示は問いません。非表示の * フレームは外します)。名前が\n"
    "  ! で始まるフレームは、非表示でも表示中のアイテムを描きます。ほかのフレームは保存された\n"
    "  とおりです。選び方の組み合わせごとに PNG を一つ書きます。画像は全体で一度だけ読み込み、\n"
    "  組み合わせはすべてのプロセッサで合成します。\n"
    "  --name 書式\n"
    "      出力フォルダーの下のファイル名 (既定 %4)。/ でフォルダーを作ります。使える語:\n"
    "      {project} 拡張子を除いたプロジェクトファイル名。{choices} グループごとの名前 (印を\n"
    "      除く)、-、選んだファイルの拡張子を除いた名前を、_ でつないだもの。{choice:GROUP}\n"
    "      一つのグループで選んだ名前。{n} 1 からの番号、{n:04} 4 桁に 0 で埋めた番号。\n"
    "      \".png\" がなければ付けます。< > : \" \\ | ? * と制御文字は _ になります (値の中の\n"
    "      / も)。出力フォルダーの外に出る名前 (..、絶対パス、外へのリンク) や、二つの組み合わせ\n"
    "      で同じになる名前 (大文字小文字は問わず) は、何も書く前に断ります。\n"
    "  --trim union|each|none\n"
    "      union (既定): 全部で一つのキャンバス。どの組み合わせが描くものも入り、どのファイルも\n"
    "          同じ大きさとオフセットです。each: ファイルごとに透明でない範囲に切り詰めます\n"
    "          (オフセットはデータファイルに)。none: 組み合わせごとに通常の書き出しの既定の\n"
    "          キャンバス ((0, 0) から)。\n"
    "  --scale F | --fit 幅x高さ\n"
    "      面積で縮小 (0 < F <= 1)、または全体のキャンバスが 幅x高さ に入る 1 までの最大の倍率\n"
    "      で縮小します。倍率はどのファイルも同じで、拡大はしません。\n"
    "  --allow-none   どのグループにも「なし」(何も描かない) を選択肢に加えます\n"
    "  --max N        N 通り (既定 %5) を超える組み合わせは断り、その数を表示します\n"
    "  --dry-run      数と最初の名前を表示し、何も書きません\n"
    "  --sets         組み合わせの代わりに、プロジェクトの差分セット (PROJECT.kvt.sets、\n"
    "      ウィンドウのセット一覧で作ります) ごとに一つ、そのセットを当てたプロジェクトのとおり\n"
    "      に書きます。フレームの印は効きません。書式の {set} はセットの名前 (文字は上と同じく\n"
    "      置き換え)、{choices} は使えません。既定の名前: %7。\n"
    "      差分セットのないプロジェクトや、読めないセットのファイルはエラーです。\n"
    "  --background と --level はどのファイルにも効きます。--canvas は効きません (--trim "
    "を参照)。\n"
    "\n"
    "読み込めない画像は、そのファイル名を示す警告を出して外します。出力ファイルは、できあがって\n"
    "から置き換えます。\n"
    "\n"
    "終了コード: 0 書き出した。1 プロジェクトを読めない、表示中のものがない、キャンバスが空か\n"
    "大きすぎる、出力を書けない、組み合わせを断った (多すぎる、名前を断った)、--sets で差分\n"
    "セットがない、またはセットのファイルを読めない。2 引数の誤り。\n";

// Each arg call fills the lowest-numbered place still left, so the order of the calls is what ties
// a value to its number: the side limit is %1, the JPEG quality %6, the set name %7. A new value
// goes at the end with the next number, in both templates.
QString HelpText() {
    return T(HelpTemplate, HelpTemplateJa)
        .arg(VXMaxCanvasSide)
        .arg(VXMaxCanvasPixels)
        .arg(VXDefaultPngLevel)
        .arg(VXDefaultVariantName)
        .arg(VXDefaultMaxVariants)
        .arg(VXDefaultJpegQuality)
        .arg(VXDefaultSetName);
}

// Converts to the locale's 8-bit encoding and adds the line break. The text goes out through fputs
// and not as a format string, so a percent sign in a file name is printed as it stands.
void PrintLine(FILE* stream, const QString& text) {
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

// Writes one warning to standard error and lets the run go on. main also hands this function to
// ExportProjectFile and ExportVariants as their warning callback, so its signature has to match
// what they take.
void Warn(const QString& message) {
    // The word includes its trailing space, and startsWith compares that too. A message that
    // already begins with "warning: " therefore gets no second one.
    const QString word = T("warning: ", "警告: ");
    // A core warning may begin with the word itself.
    PrintLine(stderr, QStringLiteral("vextal2-render: ") +
                          (message.startsWith(word) ? message : word + message).trimmed());
}

// Prints the error and hands the code straight back, so that main can report and leave in one
// statement, "return Fail(...)".
int Fail(const QString& message, int code) {
    // The hint about --help is added for ExitUsage alone; after a failed export the help text
    // would not tell the user anything useful.
    PrintLine(stderr, QStringLiteral("vextal2-render: ") + T("error: ", "エラー: ") +
                          message.trimmed() +
                          (code == ExitUsage ? T(" (see --help)", " (--help を参照)") : QString()));
    return code;
}

// The pictures the canvas cut off, the first few by name.
QString CutOffText(const TVXExportReport& report) {
    // CutOffPaths may hold fewer names than there are cut-off pictures, while CutOff is the full
    // count. With 5 cut off and 3 paths the text reads "a, b, c, ...".
    QStringList names(report.CutOffPaths.begin(), report.CutOffPaths.end());
    if (report.CutOff > qsizetype(report.CutOffPaths.size())) names << QStringLiteral("...");
    // The count is filled in before the names. Were the names first, a file name holding "%1" or
    // "%2" could be taken for a place by the second arg call.
    return T("the canvas cuts off %1 visible picture(s): %2; --canvas bounds holds everything "
             "drawn",
             "キャンバスの外にはみ出した%1個の画像が切り取られました: %2。--canvas bounds "
             "なら描画範囲すべてが入ります")
        .arg(report.CutOff)
        .arg(names.join(QStringLiteral(", ")));
}

// Stands above KnownOptions because that list copies it: objects at this level of one source file
// are initialised from top to bottom.
const QString MakeDemoOption = QStringLiteral("--make-demo");
// The options that take a value. main looks a name up here before it fetches the value, so a new
// option needs an entry here as well as a branch in a parser. The flags without a value are
// matched in main as whole arguments and are not listed, so "--sets=1" ends as an unknown option.
const QStringList KnownOptions = {QStringLiteral("--canvas"),   QStringLiteral("--background"),
                                  QStringLiteral("--level"),    MakeDemoOption,
                                  QStringLiteral("--variants"), QStringLiteral("--name"),
                                  QStringLiteral("--trim"),     QStringLiteral("--scale"),
                                  QStringLiteral("--fit"),      QStringLiteral("--data"),
                                  QStringLiteral("--max"),      QStringLiteral("--quality")};
// Options of the variant export alone.
const QStringList VariantOptions = {QStringLiteral("--name"),       QStringLiteral("--trim"),
                                    QStringLiteral("--sets"),       QStringLiteral("--scale"),
                                    QStringLiteral("--fit"),        QStringLiteral("--max"),
                                    QStringLiteral("--allow-none"), QStringLiteral("--dry-run")};

// Parses an option of the variant export; returns an error text, empty when all went well.
QString ParseVariantOption(const QString& name, const QString& value, TVXVariantOptions& options) {
    // Options are matched by exact name, and a repeated one overwrites the earlier value. Rules
    // between options, such as --scale against --fit, are left to main, which knows the whole
    // command line.
    if (name == QLatin1String("--variants")) {
        // Refusing an empty folder matters beyond the message: main takes a non-empty OutDir as
        // the sign that a variant export was asked for.
        if (value.isEmpty())
            return T("--variants needs a folder", "--variants には出力フォルダーが要ります");
        options.OutDir = value;
    } else if (name == QLatin1String("--name")) {
        // An empty value can arrive as "--name=" or as a quoted empty argument.
        if (value.isEmpty())
            return T("--name needs a template", "--name にはファイル名の書式が要ります");
        options.NameTemplate = value;
    } else if (name == QLatin1String("--trim")) {
        // The comparison is exact, letter case included, so "Union" is refused.
        if (value == QLatin1String("union"))
            options.Trim = TVXTrimMode::Union;
        else if (value == QLatin1String("each"))
            options.Trim = TVXTrimMode::Each;
        else if (value == QLatin1String("none"))
            options.Trim = TVXTrimMode::None;
        else
            return T("--trim takes union, each or none, not \"%1\"",
                     "--trim は union、each、none のどれかです (\"%1\" ではなく)")
                .arg(value);
    } else if (name == QLatin1String("--scale")) {
        bool ok = false;
        const double f = value.toDouble(&ok);
        if (!ok || !(f > 0) || f > 1)
            return T("--scale takes a number over 0 and at most 1, not \"%1\"",
                     "--scale は 0 より大きく 1 以下の数です (\"%1\" ではなく)")
                .arg(value);
        options.Scale = f;
    } else if (name == QLatin1String("--fit")) {
        // Nine digits at most per side keep both numbers far inside a qint64, so the conversions
        // below cannot overflow. The expression is static and so is built once.
        static const QRegularExpression size(QStringLiteral("^([0-9]{1,9})[xX]([0-9]{1,9})$"));
        const QRegularExpressionMatch m = size.match(value);
        // The pattern lets zeros through, so they are tested apart: "0x512" matches it but is
        // refused here. The captures are converted only after hasMatch has held.
        if (!m.hasMatch() || m.captured(1).toLongLong() < 1 || m.captured(2).toLongLong() < 1)
            return T("--fit takes WxH, for example 512x512, not \"%1\"",
                     "--fit は 幅x高さ (例: 512x512) です (\"%1\" ではなく)")
                .arg(value);
        // Both sides are stored together once they are known to be at least 1, so FitWidth over 0
        // tells main that --fit was given.
        options.FitWidth = m.captured(1).toLongLong();
        options.FitHeight = m.captured(2).toLongLong();
    } else if (name == QLatin1String("--max")) {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        // ok is false for text that is no whole number and for one too large for a qint64, so n is
        // compared only when it is meaningful.
        if (!ok || n < 1 || n > VXMaxMaxVariants)
            return T("--max takes a number from 1 to %1, not \"%2\"",
                     "--max は 1 から %1 までの数です (\"%2\" ではなく)")
                .arg(VXMaxMaxVariants)
                .arg(value);
        options.Max = n;
    } else {
        // main has already refused names outside KnownOptions, so this branch answers for a name
        // that was listed there but got no branch here.
        return T("unknown option %1", "%1 というオプションはありません").arg(name);
    }
    // An empty string stands for success; main tests the result with isEmpty.
    return QString();
}

// Parses one option; returns an error text, empty when all went well.
QString ParseOption(const QString& name, const QString& value, TVXExportOptions& options) {
    // Handles the options of the plain export. --background and --level come through here too when
    // variants are exported; main copies them over afterwards.
    if (name == QLatin1String("--canvas")) {
        if (value == QLatin1String("origin")) {
            options.Canvas = TVXCanvasMode::Origin;
        } else if (value == QLatin1String("bounds")) {
            options.Canvas = TVXCanvasMode::Bounds;
        } else {
            // The same shape as for --fit: one to nine digits on each side of an x or X, so
            // neither toLongLong can overflow. The words origin and bounds have been dealt with
            // before.
            static const QRegularExpression size(QStringLiteral("^([0-9]{1,9})[xX]([0-9]{1,9})$"));
            const QRegularExpressionMatch m = size.match(value);
            if (!m.hasMatch())
                return T("--canvas takes origin, bounds or WxH, not \"%1\"",
                         "--canvas は origin、bounds、幅x高さ のどれかです (\"%1\" ではなく)")
                    .arg(value);
            // The mode and size are stored before they are checked. That is harmless because main
            // leaves on any error text, so a half-checked size does not reach the export.
            options.Canvas = TVXCanvasMode::Fixed;
            options.FixedWidth = m.captured(1).toLongLong();
            options.FixedHeight = m.captured(2).toLongLong();
            // Zero is tested ahead of CheckCanvasSize to give it a message of its own: "0x100" is
            // reported as an empty canvas.
            if (options.FixedWidth < 1 || options.FixedHeight < 1)
                return T("--canvas %1: the canvas is empty", "--canvas %1: キャンバスが空です")
                    .arg(value);
            // Checks the fixed size while the arguments are still being read, so an impossible
            // canvas counts as a usage error with status 2, before the project is opened.
            const QString why = CheckCanvasSize({0, 0, options.FixedWidth, options.FixedHeight});
            // The two-argument form of arg fills both places in one pass, so a percent sign in
            // either text is not taken for a place.
            if (!why.isEmpty()) return QStringLiteral("--canvas %1: %2").arg(value, why);
        }
    } else if (name == QLatin1String("--background")) {
        // Exactly six hexadecimal digits after the #. That is why the toInt calls below can pass
        // nullptr for their success flag. "#FF8000" is cut into FF, 80 and 00 and gives qRgb(255,
        // 128, 0).
        static const QRegularExpression colour(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        // Resetting the optional lets a later "--background transparent" undo a colour given
        // earlier on the same command line.
        if (value == QLatin1String("transparent"))
            options.Background.reset();
        else if (colour.match(value).hasMatch())
            options.Background =
                qRgb(value.mid(1, 2).toInt(nullptr, 16), value.mid(3, 2).toInt(nullptr, 16),
                     value.mid(5, 2).toInt(nullptr, 16));
        else
            return T("--background takes transparent or #RRGGBB, not \"%1\"",
                     "--background は transparent か #RRGGBB です (\"%1\" ではなく)")
                .arg(value);
    } else if (name == QLatin1String("--level")) {
        bool ok = false;
        const int level = value.toInt(&ok);
        // toInt alone would also take "05", "+5" or " 5"; the length test leaves exactly one
        // digit.
        if (!ok || level < 0 || level > 9 || value.size() != 1)
            return T("--level takes a number from 0 to 9, not \"%1\"",
                     "--level は 0 から 9 までの数です (\"%1\" ではなく)")
                .arg(value);
        options.Level = level;
    } else if (name == QLatin1String("--quality")) {
        bool ok = false;
        const int quality = value.toInt(&ok);
        // A value outside the range is refused, not moved to the nearest limit, so the user learns
        // that the number was not used.
        if (!ok || quality < 1 || quality > 100)
            return T("--quality takes a number from 1 to 100, not \"%1\"",
                     "--quality は 1 から 100 までの数です (\"%1\" ではなく)")
                .arg(value);
        options.Quality = quality;
    } else {
        // Reached for a name listed in KnownOptions that main hands to this parser without a
        // branch for it above.
        return T("unknown option %1", "%1 というオプションはありません").arg(name);
    }
    return QString();
}

} // namespace

// Reads all arguments first, then runs one of three modes: the demo project, the variant export,
// or the plain export of one picture. Checks that depend on several options come after the loop,
// so the order in which the user gives them does not matter. Results and help go to standard
// output, warnings and errors to standard error.
int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Pictures of the same size come and go one after another: keep their memory for the next
    // one rather than returning it to the system and faulting it in again. Larger blocks than
    // this still go back at once.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    // Up to 64 MB of free memory at the top of the heap stays with the process. Setting these
    // limits by hand also stops glibc from adjusting them while the program runs.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
    // Before anything reads the string table.
    Japanese = VXJapaneseLocale();
    // T follows the flag set just above, so the flag and the string table are settled together,
    // before any option can produce a message.
    if (!Japanese) VXUseEnglishTexts();
    // The core application needs no display, so the tool runs on a machine without one. It has to
    // exist before arguments() is called below.
    QCoreApplication app(argc, argv);
    // Qt's image readers, which read the pictures' sizes, log the faults they meet; the program
    // reports each picture it leaves out itself, in one line.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // mid(1) drops the program's own name, so index 0 is the first real argument.
    const QStringList args = QCoreApplication::arguments().mid(1);

    // Filled by ParseOption in every mode, since the loop cannot know yet whether a --variants
    // will follow.
    TVXExportOptions options;
    // Filled alongside options; it is used once OutDir turns out not to be empty.
    TVXVariantOptions variants;
    QStringList variantOptionsGiven; // for the message when --variants is missing
    // Records that the option was given at all. The options themselves cannot tell an explicit
    // "--canvas origin" from a default, and with --variants both must be told apart.
    bool canvasGiven = false;
    // Keeps a template chosen by the user from being replaced by the default name for --sets.
    bool nameGiven = false;
    QStringList formatOptionsGiven; // --level, --quality: each for one format
    // Empty means that no data file is wanted.
    QString dataPath;
    QStringList files;
    // Empty means no demo; a given folder takes precedence over the two exports.
    QString demoDir;
    bool optionsDone = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Everything after "--" is a file, even with a leading dash, and so is a single "-" by
        // itself. Files and options may be mixed in any order.
        if (optionsDone || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            files << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            // The marker itself is dropped. A second "--" goes to the files, because the test
            // above then no longer looks at the dash.
            optionsDone = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            // Acts as soon as it is met: arguments after it are not looked at, but a wrong option
            // before it has already ended the run. The text ends with its own line break, so
            // PrintLine is not used.
            std::fputs(qPrintable(HelpText()), stdout);
            return 0;
        } else if (arg == QLatin1String("--version")) {
            std::fputs("vextal2-render " VX_VERSION "\n", stdout);
            return 0;
        } else if (arg == QLatin1String("--allow-none")) {
            variants.AllowNone = true;
            // Remembered so that the flag is refused, and not silently dropped, when --variants is
            // absent.
            variantOptionsGiven << arg;
        } else if (arg == QLatin1String("--dry-run")) {
            variants.DryRun = true;
            variantOptionsGiven << arg;
        } else if (arg == QLatin1String("--sets")) {
            variants.Sets = true;
            variantOptionsGiven << arg;
        } else {
            // The split is at the first equals sign, so a value may hold more of them:
            // "--name=a={n}" gives the name "--name" and the value "a={n}".
            const qsizetype eq = arg.indexOf(QLatin1Char('='));
            const QString name = eq > 0 ? arg.left(eq) : arg;
            // Tested before a value is fetched, so that a mistyped option in last place is
            // reported as unknown and not as lacking a value.
            if (!KnownOptions.contains(name))
                return Fail(T("unknown option %1", "%1 というオプションはありません").arg(name),
                            ExitUsage);
            QString value;
            if (eq > 0) {
                // May be empty, as in "--data="; the branches below decide whether that is
                // allowed.
                value = arg.mid(eq + 1);
            } else if (i + 1 < args.size()) {
                // Takes the next argument whatever it looks like, so "--level --data" makes
                // "--data" the value and the level is then refused. Moving i on keeps the value
                // from being read again as an option or a file.
                value = args[++i];
            } else {
                return Fail(T("%1 needs a value", "%1 には値が要ります").arg(arg), ExitUsage);
            }
            if (name == MakeDemoOption) {
                if (value.isEmpty())
                    return Fail(
                        T("--make-demo needs a folder", "--make-demo にはフォルダーが要ります"),
                        ExitUsage);
                demoDir = value;
            } else if (name == QLatin1String("--data")) {
                // An empty name would look the same as no --data at all further down, and the data
                // file would be skipped without a word.
                if (value.isEmpty())
                    return Fail(T("--data needs a file name", "--data にはファイル名が要ります"),
                                ExitUsage);
                dataPath = value;
            } else if (name == QLatin1String("--variants") || VariantOptions.contains(name)) {
                // --variants itself is not recorded: it is the option that makes the recorded ones
                // valid.
                if (name != QLatin1String("--variants")) variantOptionsGiven << name;
                if (name == QLatin1String("--name")) nameGiven = true;
                if (const QString why = ParseVariantOption(name, value, variants); !why.isEmpty())
                    return Fail(why, ExitUsage);
            } else if (const QString why = ParseOption(name, value, options); !why.isEmpty()) {
                // The condition above does the parsing as well as the test. The two branches below
                // are therefore reached only after ParseOption has stored the value without
                // complaint.
                return Fail(why, ExitUsage);
            } else if (name == QLatin1String("--canvas")) {
                canvasGiven = true;
            } else if (name == QLatin1String("--level") || name == QLatin1String("--quality")) {
                // Whether the option suits the output is not known yet, since the output file may
                // come later; the name is kept for the checks after the loop.
                formatOptionsGiven << name;
            }
        }
    }
    // Comes before the exports and looks only at the files: other options on the line have been
    // parsed but play no part here.
    if (!demoDir.isEmpty()) {
        if (!files.isEmpty())
            return Fail(T("--make-demo takes no project or output file",
                          "--make-demo にはプロジェクトも出力ファイルも指定できません"),
                        ExitUsage);
        try {
            // The returned path is the sole output on standard output, so a script can pass it on
            // to the next call.
            PrintLine(stdout, MakeDemoProject(demoDir));
        } catch (const EVXError& e) {
            return Fail(e.Message, ExitFailure);
        }
        return 0;
    }
    if (!variants.OutDir.isEmpty()) {
        // ParseOption has accepted --canvas by now, but variants take their canvas from --trim;
        // without this check the option would have no effect and no message.
        if (canvasGiven)
            return Fail(T("--canvas is not for --variants (see --trim)",
                          "--canvas は --variants には使えません (--trim を参照)"),
                        ExitUsage);
        // --level is not refused here, because variants are PNG files and it is copied to them
        // below.
        if (formatOptionsGiven.contains(QStringLiteral("--quality")))
            return Fail(T("--quality is for a JPEG output; variants are PNG files",
                          "--quality は JPEG の出力用です。組み合わせの書き出しは PNG です"),
                        ExitUsage);
        // The values are compared, not the mere presence of the options: "--scale 1" beside --fit
        // passes, as a factor of 1 shrinks nothing.
        if (variants.Scale < 1 && variants.FitWidth > 0)
            return Fail(T("--scale and --fit exclude each other",
                          "--scale と --fit は同時に指定できません"),
                        ExitUsage);
        // One condition covers both mistakes, no project and several; the inner choice picks the
        // message, and the second one lists what was given.
        if (files.size() != 1)
            return Fail(files.empty() ? T("--variants needs a project",
                                          "--variants にはプロジェクトが要ります")
                                      : T("--variants takes one project, not: %1",
                                          "--variants に指定できるプロジェクトは一つです: %1")
                                            .arg(files.join(' ')),
                        ExitUsage);
        if (variants.Sets && variants.AllowNone)
            return Fail(T("--allow-none is for choice groups, not --sets",
                          "--allow-none は選択グループ用で、--sets には使えません"),
                        ExitUsage);
        // Done here and not where --sets is read, since --name may come after it on the command
        // line.
        if (variants.Sets && !nameGiven) variants.NameTemplate = VXDefaultSetName;
        variants.DataPath = dataPath;
        // The background and level were parsed into the plain options and are carried over, along
        // with the data path, before the export starts.
        variants.Background = options.Background;
        variants.Level = options.Level;
        try {
            // Warnings arrive through Warn while the export runs; the result is looked at only for
            // a dry run.
            const TVXVariantResult result = ExportVariants(files[0], variants, Warn);
            if (variants.DryRun) {
                PrintLine(stdout, variants.Sets ? T("%1 sets", "%1 セット").arg(result.Count)
                                                : T("%1 variants", "%1 通り").arg(result.Count));
                // Names may be shorter than Count, so the dots below mark a list that was cut: a
                // count of 40 with 10 names prints ten lines and then "...".
                for (const QString& name : result.Names)
                    PrintLine(stdout, name);
                if (result.Count > result.Names.size()) PrintLine(stdout, QStringLiteral("..."));
            }
        } catch (const EVXError& e) {
            return Fail(e.Message, ExitFailure);
        } catch (const std::exception& e) {
            // what() gives plain bytes, which are decoded with the locale's encoding, whereas
            // EVXError carries a QString that can be used directly.
            return Fail(QString::fromLocal8Bit(e.what()), ExitFailure);
        }
        return 0;
    }
    // Without --variants these options would have no effect. Only the first one given is named,
    // which is enough to show the user what is missing.
    if (!variantOptionsGiven.isEmpty())
        return Fail(T("%1 needs --variants", "%1 は --variants と一緒に指定します")
                        .arg(variantOptionsGiven.first()),
                    ExitUsage);
    // Exactly two are needed, in this order: the project, then the output file.
    if (files.size() != 2)
        return Fail(files.size() < 2
                        ? T("a project and an output file are needed",
                            "プロジェクトと出力ファイルを指定してください")
                        : T("too many arguments: %1", "引数が多すぎます: %1").arg(files.join(' ')),
                    ExitUsage);

    // The extension of the output alone decides the format. An empty result means one that is not
    // supported, and the run stops before the project is read.
    const std::optional<TVXExportFormat> format = VXExportFormatFor(files[1]);
    if (!format)
        return Fail(T("%1: the output must end in .png, .jpg or .jpeg",
                      "%1: 出力ファイルの拡張子は .png、.jpg、.jpeg のどれかです")
                        .arg(files[1]),
                    ExitUsage);
    options.Format = *format;
    // The option that belongs to the other format: for out.png it is --quality, so "--quality 80"
    // with that output is refused instead of being ignored.
    const QString foreign =
        *format == TVXExportFormat::Jpeg ? QStringLiteral("--level") : QStringLiteral("--quality");
    if (formatOptionsGiven.contains(foreign))
        return Fail(T("%1 is not for a %2 output", "%1 は %2 の出力には使えません")
                        .arg(foreign, *format == TVXExportFormat::Jpeg ? QStringLiteral("JPEG")
                                                                       : QStringLiteral("PNG")),
                    ExitUsage);

    try {
        // Filled by the export and read afterwards, for the warning about cut-off pictures and for
        // the data file.
        TVXExportReport report;
        ExportProjectFile(files[0], files[1], options, Warn, &report);
        // A cut-off picture is worth a warning but is no failure; the exit status stays 0.
        if (report.CutOff > 0) Warn(CutOffText(report));
        // Written after the picture, since it describes what was drawn. It stands inside the try
        // block, so when it throws the status is 1 although the picture is already in place.
        if (!dataPath.isEmpty()) WriteExportData(dataPath, files[0], files[1], report);
    } catch (const EVXError& e) {
        return Fail(e.Message, ExitFailure);
    } catch (const std::exception& e) {
        return Fail(QString::fromLocal8Bit(e.what()), ExitFailure);
    }
    return 0;
}
