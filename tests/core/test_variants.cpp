/*
 * Exports whole families of pictures from one project and holds them against a simpler path: the
 * same project saved so that it already shows one combination or one saved set, then exported
 * plainly. TSet writes the pictures and the project into a temporary folder; TSavedSets wraps it
 * and adds the sidecar, which must be on disk before an export that asks for sets. Frames and
 * items are tied together by index, so the groups, the plain projects and the saved sets all
 * depend on the order of those two tables. Refusals are checked together with the disk, which must
 * be left without output.
 */
#include "TestSupport.h"
#include "VXBoxScale.h"
#include "VXConst.h"
#include "VXError.h"
#include "VXExport.h"
#include "VXSets.h"
#include "VXVariantTexts.h"
#include "VXVariants.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

// ---------------------------------------------------------------------------- fixture

using TFrame = TVXTestFrame;
using TItem = TVXTestItem;

// Three choice groups of 2, 3 and 2 items among frames of every other kind: a bottom frame whose
// clear picture reaches left of and above the origin, a hidden "!" frame between the groups, a
// hidden frame that is left out; alpha, colour keys saved and not, choices saved hidden.
struct TSet {
    // Owns the folder that holds the pictures, the project and the results; it is deleted with the
    // fixture, so no path may be used after that.
    QTemporaryDir Dir;
    QString Project;
    std::vector<TFrame> Frames;
    std::vector<TItem> Items;
    std::vector<std::vector<size_t>> Groups; // item indices of each group, in name order
    QString Alpha, Opaque, Key, Red, Clear;

    // Pictures come first because the items store their paths, and the project last because it is
    // written from both tables.
    TSet() {
        QImage alpha(4, 4, QImage::Format_ARGB32);
        // Both ends of the alpha range, their neighbours and some values between. The index (x + 3
        // * y) % 8 gives 0 to 3 in the first row and 3 to 6 in the second, 6, 7, 0, 1 in the
        // third, so all eight occur in the 16 pixels.
        const int alphas[] = {0, 1, 2, 77, 128, 200, 254, 255};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                alpha.setPixel(x, y, qRgba(250 - 50 * y, 30 * x, 99, alphas[(x + 3 * y) % 8]));
        Alpha = SavePicture(Dir.path(), "alpha.png", alpha);
        QImage opaque(6, 4, QImage::Format_RGB32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                opaque.setPixel(x, y, qRgb(40 * x, 60 * y, 200 - 30 * x));
        Opaque = SavePicture(Dir.path(), "opaque.png", opaque);
        QImage bmp(3, 3, QImage::Format_RGB32);
        bmp.fill(qRgb(0, 200, 0)); // bottom-left green: the bitmap's own key
        bmp.setPixel(0, 0, qRgb(255, 0, 0));
        Key = SavePicture(Dir.path(), "key.bmp", bmp);
        // Refills the image already saved as key.bmp, which also wipes its single red pixel. Only
        // the centre then differs, and it has the colour that the item's saved key names.
        bmp.fill(qRgb(255, 0, 0));
        bmp.setPixel(1, 1, qRgb(10, 20, 30));
        Red = SavePicture(Dir.path(), "red.bmp", bmp);
        // Placed at (-3, -2), its 13 x 12 pixels cover x from -3 to 9 and y from -2 to 9. All
        // other pictures lie within that, so this invisible one alone sets the bounds of the whole
        // set.
        QImage clear(13, 12, QImage::Format_ARGB32);
        // A new QImage has undefined pixels; 0 makes them fully clear.
        clear.fill(0);
        Clear = SavePicture(Dir.path(), "clear.png", clear);

        // The position in this list is the frame number the items use: "*" frames at 1, 3 and 5
        // are the choice groups, and the "!" frame is 2.
        Frames = {{"body"}, {"*眉"}, {"!影", false}, {"*目"}, {"off", false}, {"*口"}};
        // After the path come x, y, the frame number and whether the item is shown. The saved key
        // is a decimal number with red in the lowest byte: 0x1E140A is 10 + 20 * 256 + 30 * 65536,
        // the colour (10, 20, 30).
        Items = {
            {Clear, -3, -2, 0, true, true},
            {Opaque, 1, 1, 0, true, false},
            {Alpha, 1, 1, 1, true, true},     // 眉 alpha
            {Key, 3, 2, 1, false, true},      // 眉 key, own colour
            {Alpha, 2, 3, 2, true, true},     // drawn though the frame is hidden
            {Opaque, 0, 0, 2, false},         // hidden in "!": not drawn
            {Opaque, -2, 0, 3, false, false}, // 目 opaque
            {Alpha, 2, -1, 3, true, true},    // 目 alpha
            {Red, 0, 3, 3, false, true, QString::number(0x1E140A)}, // 目 red, key (10, 20, 30)
            {Opaque, 0, 0, 4, true},                                // in a hidden frame: left out
            {Alpha, 4, 4, 5, true, false, std::nullopt, "口"},      // 口 alpha, drawn opaque
            {Opaque, 3, 6, 5, true, false},                         // 口 opaque
        };
        // Indices into Items, to be changed with it. The sizes 2, 3 and 2 give the 12 variants
        // that the tests count on.
        Groups = {{2, 3}, {6, 7, 8}, {10, 11}};
        Project = WriteTestProject(Dir.filePath("set.kvt"), Frames, Items);
    }

    // The file name without folder and last suffix, "alpha" for alpha.png, which is the form
    // variant names and the data's choices use for an item.
    QString Stem(size_t item) const { return QFileInfo(Items[item].File).completeBaseName(); }

    // The project saved as it would be to show one combination: the chosen items shown, the
    // other items of the groups hidden, the "!" frame shown.
    QString PlainProject(const std::vector<size_t>& chosen, const QString& path) const {
        // Works on copies, so the fixture stays as saved and one call does not affect the next.
        std::vector<TFrame> frames = Frames;
        // The plain export goes by the saved state, while the variants draw the "!" frame although
        // it is hidden; without this the two pictures would differ.
        frames[2].Visible = true;
        std::vector<TItem> items = Items;
        for (size_t g = 0; g < Groups.size(); ++g)
            for (size_t i : Groups[g])
                items[i].Visible = i == chosen[g];
        // chosen holds one item index for each group, not a position within the group: {3, 6, 10}
        // shows items 3, 6 and 10 and hides 2, 7, 8 and 11. Items outside the groups keep their
        // state.
        return WriteTestProject(path, frames, items);
    }
};

// Text that is not JSON gives an empty object, so the callers' checks on the number of files fail
// instead of reading rubbish.
QJsonObject ReadJson(const QString& path) {
    return QJsonDocument::fromJson(ReadTestFile(path)).object();
}

// QImage's == also compares the format, and a loaded file may come in another one; converting both
// sides leaves only size and pixels to compare.
QImage Png(const QString& path) {
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

// ---------------------------------------------------------------------------- the set

TEST(Variants, EveryCombinationEqualsItsPlainExport) {
    TSet set;
    TVXVariantOptions options;
    options.OutDir = set.Dir.filePath("out");
    options.DataPath = set.Dir.filePath("out/set.json");
    // Collected because a variant that could not load a picture would still be written; an empty
    // list shows that every picture took part.
    QStringList warnings;
    const TVXVariantResult result =
        ExportVariants(set.Project, options, [&](const QString& w) { warnings << w; });
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('\n'));
    EXPECT_EQ(result.Count, 12);
    EXPECT_EQ(QDir(options.OutDir).entryList({"*.png"}, QDir::Files).size(), 12);

    const QJsonObject data = ReadJson(options.DataPath);
    const QJsonObject canvas = data["canvas"].toObject();
    // The corner of the clear picture, so the bounds count where pictures lie and not which pixels
    // can be seen.
    EXPECT_EQ(canvas["x"].toInt(), -3);
    EXPECT_EQ(canvas["y"].toInt(), -2);
    const QJsonArray files = data["files"].toArray();
    ASSERT_EQ(files.size(), 12);

    // Counts through all three loops, the last group changing fastest, and must match the export's
    // own order: 0 is alpha, opaque, alpha; 1 changes only 口; 2 moves 目 on to alpha; 6 is the
    // first with 眉 key.
    int n = 0;
    for (size_t a : set.Groups[0])
        for (size_t b : set.Groups[1])
            for (size_t c : set.Groups[2]) {
                const QString name = QStringLiteral("set_眉-%1_目-%2_口-%3.png")
                                         .arg(set.Stem(a), set.Stem(b), set.Stem(c));
                SCOPED_TRACE(qPrintable(name));
                ASSERT_EQ(result.Names.value(n), name);
                // The plain export on the canvas of the whole set: the clear picture spans it.
                const QString plain = set.Dir.filePath(QStringLiteral("plain%1.png").arg(n));
                TVXExportOptions bounds;
                bounds.Canvas = TVXCanvasMode::Bounds;
                // The project file is written anew for each combination, so it must be exported
                // before the next round replaces it.
                ExportProjectFile(set.PlainProject({a, b, c}, set.Dir.filePath("plain.kvt")), plain,
                                  bounds);
                const QImage got = Png(options.OutDir + "/" + name);
                EXPECT_EQ(got.size(), QSize(13, 12));
                EXPECT_TRUE(got == Png(plain));

                const QJsonObject file = files[n].toObject();
                EXPECT_EQ(file["file"].toString(), name);
                EXPECT_EQ(file["choices"].toObject()["目"].toString(), set.Stem(b));
                EXPECT_EQ(file["x"].toInt(), -3);
                EXPECT_EQ(file["w"].toInt(), 13);
                // clear, opaque, 眉, the "!" frame's picture, 目, 口.
                const QJsonArray items = file["items"].toArray();
                // Two from the body and one each from 眉, the "!" frame, 目 and 口. The item hidden
                // inside the "!" frame and the one in the hidden frame must not be listed.
                ASSERT_EQ(items.size(), 6);
                const QJsonObject last = items[5].toObject();
                EXPECT_EQ(last["order"].toInt(), 5);
                EXPECT_EQ(last["frame"].toString(), "口");
                EXPECT_EQ(last["file"].toString(), QFileInfo(set.Items[c].File).fileName());
                // Item positions stay in project coordinates: the alpha picture of 口 is at 4, not
                // at 7 as counted from the canvas edge at -3.
                EXPECT_EQ(last["x"].toInt(), set.Items[c].X);
                EXPECT_EQ(last["memo1"].toString(), set.Items[c].Memo1);
                EXPECT_EQ(items[3].toObject()["frame"].toString(), "影");
                ++n;
            }
}

// ---------------------------------------------------------------------------- names

TEST(Variants, NamesAndRefusedNames) {
    TSet set;
    const QString out = set.Dir.filePath("names");
    QDir().mkpath(out);
    // "up/1.png" looks as if it stays in the output folder but would land beside the project, so
    // checking the text of a name is not enough to refuse it.
    QFile::link(set.Dir.path(), out + "/up"); // a link out of the folder
    // A row has either a first name or an error. The clash message carries the first name that
    // comes up twice: "{choice:目}" yields opaque.png for both of the first two variants, since
    // only 口 changes between them.
    struct {
        const char* Template;
        bool AllowNone;
        QString First; // the first name, or
        QString Error; // the message
    } cases[] = {
        {"{choice:目}/{n:03}", false, "opaque/001.png", ""},
        {"{project}-{n}.PNG", false, "set-1.PNG", ""},
        {"a?b|{n:2}", false, "a_b_01.png", ""},
        {"{choices}", true, "眉-alpha_目-opaque_口-alpha.png", ""},
        {"../{n}", false, "", rsVariantNameOutside.arg("../1.png")},
        {"/tmp/{n}", false, "", rsVariantNameOutside.arg("/tmp/1.png")},
        {"a/./{n}", false, "", rsVariantNameOutside.arg("a/./1.png")},
        {"up/{n}", false, "", rsVariantNameOutside.arg("up/1.png")},
        {"{project}", false, "", rsVariantNameClash.arg("set.png")},
        {"{choice:目}", false, "", rsVariantNameClash.arg("opaque.png")},
        {"{choice:鼻}", false, "",
         rsVariantTemplateBad.arg("{choice:鼻}", rsVariantUnknownGroup.arg("鼻"))},
        {"{nope}", false, "",
         rsVariantTemplateBad.arg("{nope}", rsVariantUnknownToken.arg("nope"))},
        {"{n", false, "", rsVariantTemplateBad.arg("{n", rsVariantUnclosed)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Template);
        TVXVariantOptions options;
        options.OutDir = out;
        options.NameTemplate = QString::fromUtf8(c.Template);
        options.AllowNone = c.AllowNone;
        // Rows that must be refused run as real exports. The folder check at the end of the loop
        // then shows that the refusal comes before anything is written.
        options.DryRun = c.Error.isEmpty();
        try {
            const TVXVariantResult r = ExportVariants(set.Project, options);
            // "None" adds one choice to each group: 3 * 4 * 3 = 36 instead of 2 * 3 * 2 = 12.
            EXPECT_EQ(r.Count, c.AllowNone ? 36 : 12);
            EXPECT_EQ(r.Names.value(0), c.First);
            // A dry run lists only the first names, while Count still gives the full number.
            EXPECT_EQ(r.Names.size(), VXDryRunNames);
            if (c.AllowNone) {
                // "None" comes after the group's own items, so it is the third choice of 口 and the
                // third name.
                EXPECT_EQ(r.Names.value(2), "眉-alpha_目-opaque_口-none.png");
            }
        } catch (const EVXError& e) {
            // Also catches an accepted row that throws, as its expected message is empty. A
            // refused row that does not throw fails above, where its expected first name is empty.
            EXPECT_EQ(e.Message, c.Error);
        }
        EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                  QStringList{"up"});
    }
}

TEST(Variants, TooManyAndDryRunWriteNothing) {
    TSet set;
    TVXVariantOptions options;
    options.OutDir = set.Dir.filePath("out");
    options.DataPath = set.Dir.filePath("set.json");
    // One below the 12 variants. The same number as the count is accepted further down, so the
    // limit is inclusive.
    options.Max = 11;
    try {
        ExportVariants(set.Project, options);
        ADD_FAILURE() << "no error";
    } catch (const EVXError& e) {
        EXPECT_EQ(e.Message, rsVariantsTooMany.arg(12).arg(11));
    }
    options.Max = 12;
    options.DryRun = true;
    EXPECT_EQ(ExportVariants(set.Project, options).Count, 12);
    // Checked after both the refused and the dry run: not even the folder may be made.
    EXPECT_FALSE(QFileInfo::exists(options.OutDir));
    EXPECT_FALSE(QFileInfo::exists(options.DataPath));
}

// ---------------------------------------------------------------------------- trim and scale

// Every trimmed file is the part of the whole set's canvas that its data names.
TEST(Variants, TrimmedFilesArePartsOfTheUnionCanvas) {
    TSet set;
    TVXVariantOptions whole;
    whole.OutDir = set.Dir.filePath("union");
    // The same numbers name the same variants in each run, which lets a trimmed file find its
    // whole counterpart by name.
    whole.NameTemplate = "{n:02}";
    ExportVariants(set.Project, whole);
    for (TVXTrimMode trim : {TVXTrimMode::Each, TVXTrimMode::None}) {
        SCOPED_TRACE(int(trim));
        TVXVariantOptions options = whole;
        options.OutDir = set.Dir.filePath(QStringLiteral("trim%1").arg(int(trim)));
        options.DataPath = options.OutDir + "/data.json";
        options.Trim = trim;
        ExportVariants(set.Project, options);
        const QJsonArray files = ReadJson(options.DataPath)["files"].toArray();
        ASSERT_EQ(files.size(), 12);
        for (const QJsonValue& v : files) {
            const QJsonObject f = v.toObject();
            const QImage got = Png(options.OutDir + "/" + f["file"].toString());
            // The data gives project coordinates and the whole canvas starts at (-3, -2), so
            // adding 3 and 2 turns them into pixels of the whole picture: a file at (0, 0) begins
            // at pixel (3, 2).
            const QRect part(f["x"].toInt() + 3, f["y"].toInt() + 2, f["w"].toInt(),
                             f["h"].toInt());
            EXPECT_EQ(got.size(), part.size());
            const QImage all = Png(whole.OutDir + "/" + f["file"].toString());
            EXPECT_TRUE(got == all.copy(part)) << qPrintable(f["file"].toString());
            if (trim == TVXTrimMode::None) {
                EXPECT_EQ(part.topLeft(), QPoint(3, 2)); // from the origin
            } else {
                // Cut to what shows: the border rows and columns each hold a visible pixel.
                auto shows = [&](int x0, int y0, int dx, int dy, int n) {
                    // Walks n pixels from (x0, y0) in steps of (dx, dy), so one helper serves rows
                    // with (1, 0) and columns with (0, 1).
                    for (int i = 0; i < n; ++i)
                        if (qAlpha(got.pixel(x0 + i * dx, y0 + i * dy)) != 0) return true;
                    return false;
                };
                const int w = got.width(), h = got.height();
                EXPECT_TRUE(shows(0, 0, 1, 0, w) && shows(0, h - 1, 1, 0, w) &&
                            shows(0, 0, 0, 1, h) && shows(w - 1, 0, 0, 1, h));
            }
        }
    }
}

TEST(Variants, BoxScaleAveragesCoveredArea) {
    // The colours are stored as given, already premultiplied, and taken row by row; the list must
    // hold w * h of them, as its end is not checked.
    auto image = [](int w, int h, std::initializer_list<QRgb> pixels) {
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        auto it = pixels.begin();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y, *it++);
        return img;
    };
    // In "halves" a target pixel covers 2 x 2 source pixels, two of them at 255: 510 / 4 = 127.5,
    // rounded to 0x80. In "thirds" it covers one and a half: the second takes half of the middle
    // black pixel and the whole blue one, 255 / 1.5 = 170 = 0xAA.
    struct {
        const char* Name;
        QImage Source;
        QSize Size;
        std::vector<QRgb> Expected;
    } cases[] = {
        {"halves",
         image(4, 2,
               {0xFF000000, 0xFF0000FF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF0000FF, 0xFF000000,
                0xFF000000}),
         {2, 1},
         {0xFF000080, 0xFF808080}},
        {"thirds",
         image(3, 1, {0xFF000000, 0xFF000000, 0xFF0000FF}),
         {2, 1},
         {0xFF000000, 0xFF0000AA}},
        // Premultiplied: a clear pixel adds nothing but takes its share of alpha.
        {"alpha", image(2, 1, {0x00000000, 0xFF00FF00}), {1, 1}, {0x80008000}},
        {"never up", image(1, 1, {0xFF102030}), {4, 4}, {0xFF102030}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QImage out;
        ASSERT_TRUE(VXBoxScale(c.Source, c.Size.width(), c.Size.height(), out));
        std::vector<QRgb> got;
        // Flattened row by row for the comparison. An enlarged "never up" picture would give 16
        // values instead of one and fail.
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                got.push_back(out.pixel(x, y));
        EXPECT_EQ(got, c.Expected);
    }
}

// The full canvas is 13 x 12. Half of it is 6.5 x 6, rounded to 7 x 6. Fitting into 4 x 100 takes
// the smaller factor, 4 / 13, for both sides: 12 * 4 / 13 is 3.7, rounded to 4. A box larger than
// the canvas leaves it as it is, and 0 sets no box.
TEST(Variants, ScaleAndFitShareOneFactor) {
    TSet set;
    struct {
        double Scale;
        qint64 FitW, FitH;
        QSize Size;
    } cases[] = {{0.5, 0, 0, {7, 6}}, {1, 4, 100, {4, 4}}, {1, 100, 100, {13, 12}}};
    for (const auto& c : cases) {
        TVXVariantOptions options;
        options.OutDir = set.Dir.filePath(QStringLiteral("s%1x%2").arg(c.Scale).arg(c.FitW));
        options.Scale = c.Scale;
        options.FitWidth = c.FitW;
        options.FitHeight = c.FitH;
        const TVXVariantResult r = ExportVariants(set.Project, options);
        for (const QString& name : r.Names)
            EXPECT_EQ(QImage(options.OutDir + "/" + name).size(), c.Size);
    }
}

// ---------------------------------------------------------------------------- saved sets

// Three saved sets of the fixture's project: hidden choices shown (their saved transparency
// kept), a hidden frame shown and a group emptied, and one that changes nothing. Frame marks play
// no part: the hidden "!" frame is left out unless a set shows it.
struct TSavedSets {
    TSet Set;
    TVXVisSets Sets;
    QString Sidecar;

    TSavedSets() {
        // Names an item by its file name without the folder, taken from the fixture by index so
        // that the two cannot drift apart.
        auto key = [&](size_t item) {
            return TVXSetItemKey{QFileInfo(Set.Items[item].File).fileName(), 0};
        };
        // A listed frame gets the given state and shows just the listed items, so an empty list
        // hides all of them; frames not listed stay as saved. The name "a/b?" has characters that
        // file names must replace but the data must keep.
        Sets = {
            {"笑顔", {{"*眉", 0, true, {key(3)}}, {"*目", 0, true, {key(8)}}}},
            {"a/b?",
             {{"off", 0, true, {key(9)}}, {"*口", 0, true, {}}, {"!影", 0, true, {key(4)}}}},
            {"plain", {}},
        };
        Sidecar = VXSetsPath(Set.Project);
        // EXPECT and not ASSERT, which returns from the function and so cannot be used in a
        // constructor.
        EXPECT_TRUE(VXWriteSets(Sidecar, Sets));
    }

    // The project saved with one set applied, for the plain export.
    QString PlainProject(const TVXVisSet& set, const QString& path) const {
        std::vector<TFrame> frames = Set.Frames;
        std::vector<TItem> items = Set.Items;
        for (const TVXSetFrame& f : set.Frames) {
            size_t n = 0;
            // Has no end check: a set may only name frames that the fixture has, mark included.
            while (frames[n].Name != f.Name)
                ++n;
            frames[n].Visible = f.Visible;
            for (TItem& it : items)
                if (size_t(it.Frame) == n)
                    it.Visible = std::any_of(f.Shown.begin(), f.Shown.end(), [&](auto& k) {
                        // Enough to tell items apart here, because no frame of the fixture holds
                        // the same file twice.
                        return k.Path == QFileInfo(it.File).fileName();
                    });
        }
        return WriteTestProject(path, frames, items);
    }
};

TEST(Variants, EverySavedSetEqualsItsPlainExport) {
    TSavedSets s;
    for (TVXTrimMode trim : {TVXTrimMode::None, TVXTrimMode::Union}) {
        SCOPED_TRACE(int(trim));
        TVXVariantOptions options;
        options.Sets = true;
        options.Trim = trim;
        options.Threads = trim == TVXTrimMode::Union ? 2 : 0; // strip by strip, and not
        options.NameTemplate = VXDefaultSetName;
        options.OutDir = s.Set.Dir.filePath(QStringLiteral("sets%1").arg(int(trim)));
        options.DataPath = options.OutDir + "/sets.json";
        QStringList warnings;
        const TVXVariantResult r =
            ExportVariants(s.Set.Project, options, [&](const QString& w) { warnings << w; });
        EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('\n'));
        ASSERT_EQ(r.Names, (QStringList{"set_笑顔.png", "set_a_b_.png", "set_plain.png"}));
        EXPECT_EQ(QDir(options.OutDir).entryList({"*.png"}, QDir::Files).size(), 3);
        const QJsonArray files = ReadJson(options.DataPath)["files"].toArray();
        ASSERT_EQ(files.size(), 3);
        for (size_t v = 0; v < s.Sets.size(); ++v) {
            SCOPED_TRACE(qPrintable(r.Names[qsizetype(v)]));
            const QString plain = s.Set.Dir.filePath(QStringLiteral("plain%1.png").arg(v));
            TVXExportOptions canvas; // None: the plain export's own canvas from the origin
            if (trim == TVXTrimMode::Union) {
                canvas.Canvas = TVXCanvasMode::Bounds; // the clear picture spans every set's
            }
            ExportProjectFile(s.PlainProject(s.Sets[v], s.Set.Dir.filePath("plain.kvt")), plain,
                              canvas);
            const QImage got = Png(options.OutDir + "/" + r.Names[qsizetype(v)]);
            // Two images that failed to load would compare equal, so this must be checked apart
            // from the comparison with the plain export.
            EXPECT_FALSE(got.isNull());
            EXPECT_TRUE(got == Png(plain));
            const QJsonObject file = files[qsizetype(v)].toObject();
            EXPECT_EQ(file["set"].toString(), s.Sets[v].Name);
            EXPECT_EQ(file["file"].toString(), r.Names[qsizetype(v)]);
            EXPECT_FALSE(file.contains("choices"));
        }
    }
    // The sets differ where the pictures say: the hidden "!" frame's picture only in the second.
    TVXVariantOptions options;
    options.Sets = true;
    options.OutDir = s.Set.Dir.filePath("n");
    options.NameTemplate = "{n:02}-{set}";
    const TVXVariantResult r = ExportVariants(s.Set.Project, options);
    EXPECT_EQ(r.Names, (QStringList{"01-笑顔.png", "02-a_b_.png", "03-plain.png"}));
    EXPECT_FALSE(Png(options.OutDir + "/01-笑顔.png") == Png(options.OutDir + "/03-plain.png"));
}

TEST(Variants, SavedSetsRefusedWriteNothing) {
    // One options object is changed from case to case. Each case must first put back what the one
    // before it broke, or the wrong error would come up.
    TSavedSets s;
    TVXVariantOptions options;
    options.Sets = true;
    options.OutDir = s.Set.Dir.filePath("out");
    options.DataPath = s.Set.Dir.filePath("sets.json");
    auto error = [&](const TVXVariantOptions& o) {
        try {
            ExportVariants(s.Set.Project, o);
        } catch (const EVXError& e) {
            return e.Message;
        }
        return QStringLiteral("no error");
    };
    options.DryRun = true;
    options.NameTemplate = VXDefaultSetName;
    // Shows that the options are good to begin with, so the errors below come from the one thing
    // each case changes.
    const TVXVariantResult r = ExportVariants(s.Set.Project, options);
    EXPECT_EQ(r.Count, 3);
    EXPECT_EQ(r.Names, (QStringList{"set_笑顔.png", "set_a_b_.png", "set_plain.png"}));
    options.DryRun = false;
    options.Max = 2;
    EXPECT_EQ(error(options), rsVariantsTooMany.arg(3).arg(2));
    options.Max = VXDefaultMaxVariants;
    options.NameTemplate = "{project}";
    EXPECT_EQ(error(options), rsVariantNameClash.arg("set.png"));
    options.NameTemplate = "{choices}";
    EXPECT_EQ(error(options),
              rsVariantTemplateBad.arg("{choices}", rsVariantTokenNotForSets.arg("choices")));
    // The opposite mistake, {set} in a run over groups, tried on a copy so that options goes on
    // asking for sets.
    TVXVariantOptions groups = options;
    groups.Sets = false;
    groups.NameTemplate = "{set}";
    EXPECT_EQ(error(groups), rsVariantTemplateBad.arg("{set}", rsVariantTokenNeedsSets));
    options.NameTemplate = VXDefaultSetName;
    // The sidecar is spoilt only from here on, since the cases above need its three sets. A file
    // of another kind has its own message; one without sets and a missing one share theirs.
    WriteTestFile(s.Sidecar, "[Other]\r\nFormat=1\r\n");
    EXPECT_EQ(error(options), rsVariantSetsBad.arg(s.Sidecar, rsVariantSetsNotSets));
    ASSERT_TRUE(VXWriteSets(s.Sidecar, {}));
    EXPECT_EQ(error(options), rsVariantNoSets.arg(s.Sidecar));
    ASSERT_TRUE(QFile::remove(s.Sidecar));
    EXPECT_EQ(error(options), rsVariantNoSets.arg(s.Sidecar));
    EXPECT_FALSE(QFileInfo::exists(options.OutDir));
    EXPECT_FALSE(QFileInfo::exists(options.DataPath));
}

TEST(RenderCli, SavedSets) {
    const QString exe = QStringLiteral(VX_RENDER_EXE);
    TSavedSets s;
    const QString out = s.Set.Dir.filePath("cli");
    // An empty so or se matches any output and so leaves that stream unchecked. Exit code 2 stands
    // for arguments that do not go together, 1 for an export that was refused. A failed ASSERT in
    // here leaves only this call, and the test goes on.
    auto run = [&](const QStringList& args, int exit, const QString& so, const QString& se) {
        SCOPED_TRACE(qPrintable(args.join(' ')));
        QProcess proc;
        SetTestLocale(proc, "C");
        proc.start(exe, args);
        ASSERT_TRUE(proc.waitForFinished(60000));
        EXPECT_EQ(proc.exitCode(), exit);
        const QString o = QString::fromUtf8(proc.readAllStandardOutput());
        const QString e = QString::fromUtf8(proc.readAllStandardError());
        EXPECT_TRUE(o.contains(so)) << qPrintable(o);
        EXPECT_TRUE(e.contains(se)) << qPrintable(e);
    };
    run({"--help"}, 0, "--sets", "");
    run({"--sets", s.Set.Project, out + ".png"}, 2, "", "--sets needs --variants");
    run({"--variants", out, "--sets", "--allow-none", s.Set.Project}, 2, "", "--allow-none");
    run({"--variants", out, "--sets", "--dry-run", s.Set.Project}, 0,
        "3 sets\nset_笑顔.png\nset_a_b_.png\nset_plain.png\n", "");
    run({"--variants", out, "--sets", "--name", "{choices}", s.Set.Project}, 1, "",
        "{choices} is not for --sets.");
    // Covers the refused runs and the dry run, so it has to stand before the first real export
    // into this folder.
    EXPECT_FALSE(QFileInfo::exists(out));
    run({"--variants", out, "--sets", "--name", "{set}/{n}", "--data", out + ".json",
         s.Set.Project},
        0, "", "");
    EXPECT_EQ(QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"a_b_", "plain", "笑顔"}));
    // {n} counts through the whole run and does not start again in each folder, so the only file
    // of the third set is 3.png.
    EXPECT_TRUE(QFileInfo::exists(out + "/plain/3.png"));
    EXPECT_EQ(ReadJson(out + ".json")["files"].toArray()[1].toObject()["set"].toString(), "a/b?");
    ASSERT_TRUE(QFile::remove(s.Sidecar));
    const QString none = s.Set.Dir.filePath("none");
    run({"--variants", none, "--sets", s.Set.Project}, 1, "", "The project has no saved sets");
    EXPECT_FALSE(QFileInfo::exists(none));
}

// ---------------------------------------------------------------------------- strip by strip

// Files put together from strips coded once for many variants are byte for byte the files that
// the whole canvas gives: a canvas of several strips in two halves (neither a multiple of 16
// rows), choices that reach into some strips and not others, a picture above the groups, and an
// opaque background.
TEST(Variants, StripByStripFilesAreTheWholeCanvasFiles) {
    QTemporaryDir dir;
    // The seed shifts colours and alpha, so pictures that overlap differ and a strip taken from
    // the wrong variant would show.
    auto picture = [&](const char* name, int w, int h, int seed) {
        QImage img(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y,
                             qRgba((x * 7 + seed * 40) & 255, (y * 5 + seed) & 255,
                                   (x * y + seed * 3) & 255, (x + y + seed * 60) % 256));
        return SavePicture(dir.path(), name, img);
    };
    const QString body = picture("body.png", 41, 203, 1), a = picture("a.png", 19, 37, 2),
                  b = picture("b.png", 23, 51, 3), c = picture("c.png", 17, 29, 4);
    // With "none" allowed the groups have 4 and 3 choices, 12 variants in all. The picture at x =
    // -4 and the body's right edge at 40 make the canvas 45 wide; the body alone gives its height
    // of 203.
    const QString project =
        WriteTestProject(dir.filePath("tall.kvt"), {{"body"}, {"*a"}, {"*b"}, {"front"}},
                         {{body, 0, 0, 0},
                          {a, 3, 5, 1},
                          {b, 9, 60, 1, false},
                          {c, 2, 131, 1},
                          {a, 20, 100, 2},
                          {c, -4, 170, 2},
                          {b, 11, 90, 3}});
    for (std::optional<QRgb> background : {std::optional<QRgb>(), std::optional(qRgb(9, 8, 7))}) {
        SCOPED_TRACE(background.has_value());
        TVXVariantOptions options;
        options.Background = background;
        options.AllowNone = true;
        options.NameTemplate = "{n:02}";
        options.OutDir = dir.filePath("strips");
        options.Threads = 4; // 12 files: strip by strip, on four workers
        const TVXVariantResult strips = ExportVariants(project, options);
        options.OutDir = dir.filePath("whole");
        options.Threads = 40; // more than twice the files: the whole canvas
        const TVXVariantResult whole = ExportVariants(project, options);
        ASSERT_EQ(strips.Names.size(), 12);
        ASSERT_EQ(strips.Names, whole.Names);
        for (const QString& name : strips.Names) {
            const QByteArray got = ReadTestFile(dir.filePath("strips/" + name));
            // Two empty reads would count as equal files.
            EXPECT_FALSE(got.isEmpty());
            EXPECT_TRUE(got == ReadTestFile(dir.filePath("whole/" + name))) << qPrintable(name);
        }
        EXPECT_EQ(QImage(dir.filePath("strips/01.png")).size(), QSize(45, 203));
    }
}

// ---------------------------------------------------------------------------- bad input

TEST(Variants, ChoiceThatCannotLoadDrawsNothing) {
    // Two ways to fail, a file that is no picture and one that does not exist. Either costs a
    // warning and the choice's drawing, but its variant is still named and written.
    QTemporaryDir dir;
    const QString pic = MakePicture(dir.path(), "dot.png", 2, 2, qRgb(1, 2, 3));
    MakeTestFile(dir.path(), "broken.png", "not a picture");
    const QString project = WriteTestProject(dir.filePath("p.kvt"), {{"*g"}},
                                             {{pic, 0, 0, 0},
                                              {dir.filePath("broken.png"), 0, 0, 0, false},
                                              {dir.filePath("gone.png"), 1, 1, 0, false}});
    TVXVariantOptions options;
    options.OutDir = dir.filePath("out");
    options.Trim = TVXTrimMode::Each;
    QStringList warnings;
    const TVXVariantResult r =
        ExportVariants(project, options, [&](const QString& w) { warnings << w; });
    ASSERT_EQ(r.Names, (QStringList{"p_g-dot.png", "p_g-broken.png", "p_g-gone.png"}));
    EXPECT_EQ(warnings.size(), 2);
    EXPECT_EQ(QImage(options.OutDir + "/p_g-dot.png").size(), QSize(2, 2));
    // Nothing drawn: one clear pixel.
    const QImage empty = Png(options.OutDir + "/p_g-gone.png");
    // A PNG cannot have a width or height of zero, so trimming to nothing leaves one pixel.
    EXPECT_EQ(empty.size(), QSize(1, 1));
    EXPECT_EQ(empty.pixel(0, 0), 0u);
}

// ---------------------------------------------------------------------------- the program

TEST(RenderCli, VariantOptions) {
    const QString exe = QStringLiteral(VX_RENDER_EXE);
    TSet set;
    const QString out = set.Dir.filePath("cli");
    // Options that are wrong in themselves end with 2. The limit and the name outside the folder
    // show only once the project has been read, and end with 1.
    struct {
        QStringList Args;
        int Exit;
        QString Stdout;
        QString Stderr;
    } cases[] = {
        {{"--help"}, 0, "--variants OUTDIR", ""},
        {{"--variants", out}, 2, "", "--variants needs a project"},
        {{"--variants", out, "--scale", "0", set.Project}, 2, "", "--scale takes"},
        {{"--variants", out, "--scale", "1.5", set.Project}, 2, "", "--scale takes"},
        {{"--variants", out, "--fit", "0x4", set.Project}, 2, "", "--fit takes"},
        {{"--variants", out, "--trim", "all", set.Project}, 2, "", "--trim takes"},
        {{"--variants", out, "--max", "0", set.Project}, 2, "", "--max takes"},
        {{"--variants", out, "--canvas", "bounds", set.Project}, 2, "", "--canvas is not for"},
        {{"--scale", "0.5", set.Project, out + ".png"}, 2, "", "--scale needs --variants"},
        {{"--variants", out, "--max", "5", set.Project},
         1,
         "",
         "There are 12 variants, over the limit of 5."},
        {{"--variants", out, "--name", "../x{n}", set.Project}, 1, "", "x1.png"},
        {{"--variants", out, "--dry-run", set.Project},
         0,
         "12 variants\nset_眉-alpha_目-opaque_口-alpha.png\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.Args.join(' ')));
        QProcess proc;
        SetTestLocale(proc, "C");
        proc.start(exe, c.Args);
        ASSERT_TRUE(proc.waitForFinished(60000));
        EXPECT_EQ(proc.exitCode(), c.Exit);
        const QString so = QString::fromUtf8(proc.readAllStandardOutput());
        const QString se = QString::fromUtf8(proc.readAllStandardError());
        EXPECT_TRUE(so.contains(c.Stdout)) << qPrintable(so);
        EXPECT_TRUE(se.contains(c.Stderr)) << qPrintable(se);
        // All rows share one output path, so this holds for the accepted dry run as well as for
        // the refused ones.
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    // The data file of the plain export.
    QProcess proc;
    // Without --variants the same option describes the single picture, in the same layout with one
    // entry under "files".
    proc.start(exe, {"--data", set.Dir.filePath("plain.json"), set.Project, out + ".png"});
    ASSERT_TRUE(proc.waitForFinished(60000));
    EXPECT_EQ(proc.exitCode(), 0);
    const QJsonObject data = ReadJson(set.Dir.filePath("plain.json"));
    const QJsonObject file = data["files"].toArray()[0].toObject();
    EXPECT_EQ(file["file"].toString(), "cli.png");
    EXPECT_EQ(file["w"].toInt(), QImage(out + ".png").width());
    // clear, opaque, 眉 alpha, 目 alpha, 口's two: the shown items of the shown frames.
    EXPECT_EQ(file["items"].toArray().size(), 6);
}

} // namespace
