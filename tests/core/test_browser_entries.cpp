// File browser entries without the file system: the file sort against the selection procedure it
// replaces, the folder list's rows and levels over a fake folder tree in both path styles, and
// the column texts.
#include "VXError.h"
#include "VXFileDlgList.h"
#include "VXFileDlgText.h"

#include <QMap>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

constexpr auto W = TVXPathStyle::Windows;
constexpr auto P = TVXPathStyle::Posix;

QStringList Names(const TFDFileItems& items) {
    QStringList names;
    for (int i = 0; i < items.Count(); ++i)
        names << items.Items(i)->FileName;
    return names;
}

void Add(TFDFileItems& items, const QString& name, qint64 size = 0, qint32 time = 0) {
    // The type is stored in lower case, so b.PNG and a.png share one sort key although their names
    // keep their case.
    items.AddFile(ExtractFileExtW(name).toLower(), name, size, time);
}

// The order the sort must give, by the selection procedure: take the first best entry of the
// rest, move it (not swap it) to the front of the rest.
struct TRow {
    QString Name, Ext;
    qint64 Size;
    qint32 Time;
    int Id;
};
// Half the code picks the key (name, type, size, time) and its lowest bit turns the direction:
// code 5 gives 5 / 2 = 2 with the bit set, so size, largest first.
std::vector<TRow> SelectionSort(std::vector<TRow> rows, int code) {
    const auto before = [code](const TRow& a, const TRow& b) {
        // Descending order swaps the operands instead of negating the result, so equal entries
        // still do not come before each other and ties stay stable in both directions.
        const bool desc = code & 1;
        switch (code / 2) {
        case 0:
            return desc ? b.Name < a.Name : a.Name < b.Name;
        case 1:
            return desc ? b.Ext < a.Ext : a.Ext < b.Ext;
        case 2:
            return desc ? b.Size < a.Size : a.Size < b.Size;
        default:
            return desc ? b.Time < a.Time : a.Time < b.Time;
        }
    };
    // Codes outside 0 to 7 keep the order as it is. Without this check code 8 would reach the
    // default branch and sort by time.
    if (code < 0 || code > 7) return rows;
    // Written as p + 1 < size because size() - 1 would wrap around for an empty vector.
    for (size_t p = 0; p + 1 < rows.size(); ++p) {
        // Only a strictly better row replaces c, so the first of several equal rows is taken.
        size_t c = p;
        for (size_t q = p + 1; q < rows.size(); ++q)
            if (before(rows[q], rows[c])) c = q;
        if (c != p) {
            // Copied before the erase, which shifts the later rows down. Moving keeps the skipped
            // rows in order: b1, b2, a becomes a, b1, b2, where a swap would leave a, b2, b1.
            TRow moved = rows[c];
            rows.erase(rows.begin() + qsizetype(c));
            rows.insert(rows.begin() + qsizetype(p), moved);
        }
    }
    return rows;
}

} // namespace

TEST(BrowserFileSort, GivesExactlyTheSelectionOrderForEveryCode) {
    // Few distinct keys, so that ties (and their stable order) are everywhere; negative times
    // are dates from 2044 on, which compare as signed numbers.
    QRandomGenerator rng(11);
    const QStringList names = {u"a.png"_qs, u"B.png"_qs,      u"a.PNG"_qs, u"b"_qs, u"_x.gif"_qs,
                               u"a.png"_qs, u"\u00e9.jpg"_qs, u"Z.bmp"_qs, u"a"_qs};
    std::vector<TRow> rows;
    for (int i = 0; i < 300; ++i) {
        const QString name = names[rng.bounded(int(names.size()))];
        // The time is multiplied as unsigned because 2 * 0x40000000 does not fit a qint32; the
        // cast then makes it the lowest negative value, so the three times are one negative, zero
        // and one positive.
        rows.push_back({name, ExtractFileExtW(name).toLower(), rng.bounded(4) * 1000LL,
                        qint32(quint32(rng.bounded(3)) * 0x40000000u), i});
    }
    for (int first = 0; first <= 7; ++first) {
        // The last four codes name no key and must leave the order of the first sort untouched.
        // With the others, that first order decides how ties come out.
        for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 255, -1}) {
            // Each pair of codes starts from a fresh list in the original order, as a stable sort
            // depends on what was sorted before.
            TFDFileItems items;
            for (const TRow& r : rows)
                items.AddFile(r.Ext, r.Name, r.Size, r.Time);
            std::vector<TRow> expected = SelectionSort(SelectionSort(rows, first), code);
            items.SortBy(first);
            items.SortBy(code);
            // Equal entries are told apart by their size and time, which ride along.
            ASSERT_EQ(items.Count(), int(expected.size()));
            for (int i = 0; i < items.Count(); ++i) {
                const TFDFileItem* e = items.Items(i);
                ASSERT_TRUE(e->FileName == expected[i].Name && e->Size == expected[i].Size &&
                            e->Time == expected[i].Time)
                    << "codes " << first << "," << code << " row " << i;
            }
        }
    }
}

TEST(BrowserFileSort, OrdinalNamesStableTiesAndUnknownCodes) {
    TFDFileItems items;
    items.SortBy(0); // empty
    Add(items, u"b.PNG"_qs, 5);
    items.SortBy(1); // one entry
    EXPECT_EQ(Names(items), QStringList{u"b.PNG"_qs});
    Add(items, u"a.png"_qs, 5);
    Add(items, u"Z.png"_qs, 7);
    Add(items, u"README"_qs, 5);
    items.SortBy(0);
    // Capitals come before small letters by character value: R is 0x52, Z is 0x5A and a is 0x61.
    EXPECT_EQ(Names(items), (QStringList{u"README"_qs, u"Z.png"_qs, u"a.png"_qs, u"b.PNG"_qs}));
    items.SortBy(2); // the empty type first, then each type in name order
    EXPECT_EQ(Names(items), (QStringList{u"README"_qs, u"Z.png"_qs, u"a.png"_qs, u"b.PNG"_qs}));
    items.SortBy(5); // equal sizes keep the name order
    EXPECT_EQ(Names(items), (QStringList{u"Z.png"_qs, u"README"_qs, u"a.png"_qs, u"b.PNG"_qs}));
    // Neither code names a key, so the order by size from code 5 must survive both calls.
    items.SortBy(8);
    items.SortBy(9);
    EXPECT_EQ(Names(items), (QStringList{u"Z.png"_qs, u"README"_qs, u"a.png"_qs, u"b.PNG"_qs}));
    // AddFile returns the new entry's index. Four entries were there, so it is 4, and 5 is the
    // first index out of range.
    EXPECT_EQ(items.AddFile({}, u"c"_qs, 0, 0), 4);
    EXPECT_THROW(items.Items(5), EVXError);
    items.Clear();
    EXPECT_EQ(items.Count(), 0);
}

namespace {

// A folder tree in memory: folder path -> names of its subfolders in listing order.
struct TFakeTree {
    TVXPathStyle Style;
    QMap<QString, QStringList> Subs;
    // Serves as the listing callback of BuildDirList. A folder without an entry in the map has no
    // subfolders, and each added path ends in the separator, as the map's keys do.
    void operator()(const QString& folder, TFDDirItems& items) const {
        for (const QString& name : Subs.value(folder))
            items.AddSibling(folder + name + PathDelimW(Style));
    }
};

struct TRowLevel {
    QString Path;
    int Level;
    // Lets EXPECT_EQ compare whole vectors of rows.
    bool operator==(const TRowLevel&) const = default;
};
// Found by GoogleTest through the argument's namespace, so a failed comparison prints paths and
// levels instead of raw bytes.
void PrintTo(const TRowLevel& r, std::ostream* os) {
    *os << r.Path.toStdString() << " (" << r.Level << ")";
}

std::vector<TRowLevel> Rows(const TFDDirItems& items) {
    std::vector<TRowLevel> rows;
    for (int i = 0; i < items.Count(); ++i)
        rows.push_back({items.Items(i)->Path, items.LevelOf(i)});
    return rows;
}

struct TDirCase {
    TVXPathStyle Style;
    QString Cur;
    std::vector<TRowLevel> Expected;
    QString Parent;
};

} // namespace

TEST(BrowserDirList, RowsAndLevelsInBothPathStyles) {
    // The subfolders stand unsorted, so the build has to order them without regard to case: Old,
    // c, B must come out as B, c, Old, where an ordinal sort would give B, Old, c. The folder is
    // entered as both B and b because map keys are case-sensitive and the children are listed
    // under the current folder's own spelling.
    const TFakeTree win{W,
                        {{u"C:\\"_qs, {u"A"_qs, u"windows"_qs}},
                         {u"C:\\A\\"_qs, {u"Old"_qs, u"c"_qs, u"B"_qs}},
                         {u"C:\\A\\B\\"_qs, {u"Y"_qs, u"X"_qs}},
                         {u"C:\\A\\b\\"_qs, {u"Y"_qs, u"X"_qs}}}};
    const TFakeTree posix{P,
                          {{u"/"_qs, {u"home"_qs, u"A"_qs}},
                           {u"/A/"_qs, {u"Old"_qs, u"c"_qs, u"B"_qs}},
                           {u"/A/B/"_qs, {u"Y"_qs, u"X"_qs}}}};
    // In the first case the two ancestors have levels 0 and 1, the current folder and its siblings
    // share level 2, and the children follow directly below the current folder at level 3. A root
    // folder is its own parent.
    const TDirCase cases[] = {
        {W,
         u"C:\\A\\B\\"_qs,
         {{u"C:\\"_qs, 0},
          {u"C:\\A\\"_qs, 1},
          {u"C:\\A\\B\\"_qs, 2},
          {u"C:\\A\\B\\X\\"_qs, 3},
          {u"C:\\A\\B\\Y\\"_qs, 3},
          {u"C:\\A\\c\\"_qs, 2},
          {u"C:\\A\\Old\\"_qs, 2}},
         u"C:\\A\\"_qs},
        {W,
         u"C:\\"_qs,
         {{u"C:\\"_qs, 0}, {u"C:\\A\\"_qs, 1}, {u"C:\\windows\\"_qs, 1}},
         u"C:\\"_qs},
        // The listing spells the folder B, the current folder says b: the children go on top,
        // the ancestors keep their index as level and the siblings fall to level 0.
        {W,
         u"C:\\A\\b\\"_qs,
         {{u"C:\\A\\b\\X\\"_qs, 3},
          {u"C:\\A\\b\\Y\\"_qs, 3},
          {u"C:\\"_qs, 2},
          {u"C:\\A\\"_qs, 3},
          {u"C:\\A\\B\\"_qs, 0},
          {u"C:\\A\\c\\"_qs, 0},
          {u"C:\\A\\Old\\"_qs, 0}},
         u"C:\\A\\"_qs},
        {P,
         u"/A/B/"_qs,
         {{u"/"_qs, 0},
          {u"/A/"_qs, 1},
          {u"/A/B/"_qs, 2},
          {u"/A/B/X/"_qs, 3},
          {u"/A/B/Y/"_qs, 3},
          {u"/A/c/"_qs, 2},
          {u"/A/Old/"_qs, 2}},
         u"/A/"_qs},
        {P, u"/"_qs, {{u"/"_qs, 0}, {u"/A/"_qs, 1}, {u"/home/"_qs, 1}}, u"/"_qs},
    };
    for (const TDirCase& c : cases) {
        TFDDirItems items(c.Style), scratch(c.Style);
        const QString parent =
            BuildDirList(c.Cur, items, scratch, c.Style == W ? TFakeTree(win) : TFakeTree(posix));
        EXPECT_EQ(parent, c.Parent) << c.Cur.toStdString();
        EXPECT_EQ(Rows(items), c.Expected) << c.Cur.toStdString();
    }
    // A second build starts afresh.
    TFDDirItems items(W), scratch(W);
    BuildDirList(u"C:\\A\\B\\"_qs, items, scratch, win);
    BuildDirList(u"C:\\A\\B\\"_qs, items, scratch, win);
    // Two ancestors, three folders on the current level and two children make 7 rows; leftovers of
    // the first build would raise both numbers.
    EXPECT_EQ(items.AncestorCount, 2);
    EXPECT_EQ(items.Count(), 7);
}

TEST(BrowserDirList, IndexOfPathLevelsAndParents) {
    TFDDirItems items(W);
    items.AddSibling(u"C:\\A\\"_qs);
    items.AddSibling(u"C:\\B"_qs); // compared with its separator added
    EXPECT_EQ(items.IndexOfPath(u"C:\\A\\"_qs), 0);
    // The search is case-sensitive in the Windows style too, so another spelling of the same
    // folder is not found.
    EXPECT_EQ(items.IndexOfPath(u"c:\\a\\"_qs), -1);
    EXPECT_EQ(items.IndexOfPath(u"C:\\B\\"_qs), 1);
    EXPECT_EQ(items.LevelOf(1), 0); // no ancestors at the top
    items.InsertAncestor(u"C:\\"_qs);
    items.InsertChild(-1, u"C:\\A\\X\\"_qs); // -1 puts it at the very top
    // The rows are now X, the root, A and B. One ancestor puts the child at level 1 + 1 = 2.
    EXPECT_EQ(items.Items(0)->DirKind, dkChild);
    EXPECT_EQ(items.LevelOf(0), 2);
    EXPECT_EQ(items.LevelOf(2), 0); // the top row is no ancestor: siblings at 0
    // With four rows, index 4 is just past the end, and both calls must refuse it.
    EXPECT_THROW(items.LevelOf(4), EVXError);
    EXPECT_THROW(items.InsertChild(4, u"x"_qs), EVXError);
    // Only the low 8 bits of the ancestor count indent the children.
    items.AncestorCount = 256 + 3;
    // 259 & 255 is 3, and a child lies one level below the ancestors, which gives 4.
    EXPECT_EQ(items.LevelOf(0), 4);
    items.Clear();
    EXPECT_EQ(items.AncestorCount, 0);

    // Just the last name is cut off, so a network share leads to its server, while a drive or the
    // POSIX root stays where it is.
    const struct {
        TVXPathStyle Style;
        QString In, Out;
    } parents[] = {
        {W, u"C:\\A\\"_qs, u"C:\\"_qs},
        {W, u"C:\\"_qs, u"C:\\"_qs},
        {W, u"C:\\A\\B\\"_qs, u"C:\\A\\"_qs},
        {W, u"\\\\srv\\share\\"_qs, u"\\\\srv\\"_qs},
        {P, u"/a/"_qs, u"/"_qs},
        {P, u"/"_qs, u"/"_qs},
        {P, u"/a/b/"_qs, u"/a/"_qs},
    };
    for (const auto& c : parents)
        EXPECT_EQ(ParentDirOf(c.In, c.Style), c.Out) << c.In.toStdString();
}

TEST(BrowserText, SizeTextAtEveryUnitBoundary) {
    // Sizes are cut down to whole units, not rounded: 1048575 bytes are just short of 1024 KB and
    // show as 1023KB. From 1 << 40 on there is no unit left and dashes appear. The LL suffix keeps
    // the shifts in 64 bits.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0Byte"},       {1023, "1023Byte"},     {1024, "1KB"},      {1048575, "1023KB"},
        {1048576, "1MB"},   {1073741823, "1023MB"}, {3LL << 30, "3GB"}, {(1LL << 40) - 1, "1023GB"},
        {1LL << 40, "---"},
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(SizeText(n), QString::fromLatin1(text)) << n;
}

TEST(BrowserText, PackedTimesAndTheirDateText) {
    // The C locale keeps the expected date text independent of the machine's settings.
    const QLocale c = QLocale::c();
    const QDateTime noon(QDate(2024, 5, 17), QTime(13, 45, 31));
    const qint32 packed = PackDosTime(noon);
    // The packed form counts seconds in steps of two, so 31 comes back as 30.
    EXPECT_EQ(UnpackDosTime(packed), QDateTime(QDate(2024, 5, 17), QTime(13, 45, 30)));
    EXPECT_EQ(FileDateText(packed, c),
              c.toString(QDate(2024, 5, 17), QLocale::ShortFormat) + u" 13:45:30"_qs);
    const qint32 midnight = PackDosTime(QDateTime(QDate(2001, 2, 3), QTime(0, 0)));
    // At exactly midnight the text is the date alone, without a time.
    EXPECT_EQ(FileDateText(midnight, c), c.toString(QDate(2001, 2, 3), QLocale::ShortFormat));
    // Outside the packed years: the first and the last representable moment.
    EXPECT_EQ(UnpackDosTime(PackDosTime(QDateTime(QDate(1970, 6, 1), QTime(12, 0)))),
              QDateTime(QDate(1980, 1, 1), QTime(0, 0)));
    // The year is held in seven bits counted from 1980, so 1980 + 127 = 2107 is the last one, and
    // 58 is the last even second.
    EXPECT_EQ(UnpackDosTime(PackDosTime(QDateTime(QDate(2200, 1, 1), QTime(12, 0)))),
              QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58)));
    // From 2044 on the packed value is negative.
    EXPECT_LT(PackDosTime(QDateTime(QDate(2044, 1, 1), QTime(0, 0))), 0);
    // No valid date: an invalid time packs as 0, and 0 (month 0) shows nothing.
    EXPECT_EQ(PackDosTime(QDateTime()), 0);
    EXPECT_FALSE(UnpackDosTime(0).isValid());
    EXPECT_EQ(FileDateText(0, c), QString());
    // The high word 0x0021 is a valid date, 1 January 1980, so it is the hour above 23 that makes
    // the whole moment invalid and the text empty.
    EXPECT_EQ(FileDateText(qint32(0x00213C00 | 30 << 11), c), QString()); // hour 30
}

TEST(BrowserMask, WildcardsIgnoreCase) {
    // The mask must cover the whole name, so a star has to be able to reach past the first .gif in
    // x.gif.gif. As a special case *.* also accepts names without a dot, while *.png does need its
    // dot.
    const struct {
        const char* Name;
        const char* Mask;
        bool Match;
    } cases[] = {
        {"a.png", "*.png", true},
        {"B.PNG", "*.png", true},
        {"a.png.txt", "*.png", false},
        {"README", "*.*", true},
        {".hidden", "*.*", true},
        {"x.jpeg", "*.jpg", false},
        {"a.bmp", "?.bmp", true},
        {"ab.bmp", "?.bmp", false},
        {"png", "*.png", false},
        {"x.gif.gif", "*.gif", true},
        {"", "*", true},
        {"abc", "a*c*", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesFileMask(QString::fromLatin1(c.Name), QString::fromLatin1(c.Mask)),
                  c.Match)
            << c.Name << " " << c.Mask;
}

TEST(BrowserDrives, PosixPickAndTheDriveOfAFolder) {
    const std::vector<TFDVolume> mounted = {
        {u"/"_qs, true},
        {u"/proc"_qs, true},
        {u"/mnt/data"_qs, true},
        {u"/media/me/USB"_qs, true},
        {u"/media/me/Locked"_qs, false},
        {u"/run/media/me/CD"_qs, true},
        {u"/boot/efi"_qs, true},
        {u"/mnt/data"_qs, true},
    };
    // /proc, /boot/efi and the volume flagged false are left out, and the second /mnt/data is
    // merged with the first. The home folder joins the list, which comes back sorted with a
    // separator at each end.
    EXPECT_EQ(PickDriveRoots(mounted, {u"/home/me"_qs, true}),
              (QStringList{u"/"_qs, u"/home/me/"_qs, u"/media/me/USB/"_qs, u"/mnt/data/"_qs,
                           u"/run/media/me/CD/"_qs}));
    // A home folder that is itself a root is not listed twice.
    EXPECT_EQ(PickDriveRoots({{u"/"_qs, true}}, {u"/"_qs, true}), QStringList{u"/"_qs});

    const QStringList roots = {u"/"_qs, u"/home/me/"_qs, u"/mnt/data/"_qs};
    // Both / and /home/me/ are prefixes of this path, and the longer one must win.
    EXPECT_EQ(DriveOfPath(u"/home/me/pics/"_qs, roots, P), u"/home/me/"_qs);
    EXPECT_EQ(DriveOfPath(u"/home/other/"_qs, roots, P), u"/"_qs);
    EXPECT_EQ(DriveOfPath(u"/mnt/data/"_qs, roots, P), u"/mnt/data/"_qs);
    EXPECT_EQ(DriveOfPath(u"relative/"_qs, roots, P), QString());
    // The Windows style needs no list of roots: the drive or the network share is read from the
    // path itself.
    EXPECT_EQ(DriveOfPath(u"C:\\A\\"_qs, {}, W), u"C:\\"_qs);
    EXPECT_EQ(DriveOfPath(u"\\\\srv\\share\\d\\"_qs, {}, W), u"\\\\srv\\share\\"_qs);
}
