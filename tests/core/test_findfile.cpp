// The file search worker with real threads on real folder trees.
#include "TestSupport.h"
#include "VXConst.h"
#include "VXFileNames.h"
#include "VXFindSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

// The search only reads names: empty files do.
void Touch(const QString& path) {
    MakeTestFile(QFileInfo(path).path(), QFileInfo(path).fileName());
}

void MakeFiles(const QString& dir, const QString& pattern, int count) {
    QDir().mkpath(dir);
    for (int i = 0; i < count; ++i)
        MakeTestFile(dir, pattern.arg(i, 4, 10, QChar(u'0')));
}

// Names of a folder as the file system lists them.
QStringList Listing(const QString& dir) {
    QStringList names;
    DIR* d = opendir(QFile::encodeName(dir).constData());
    while (const dirent* e = d ? readdir(d) : nullptr)
        if (e->d_name[0] != '.') names << QFile::decodeName(e->d_name);
    if (d) closedir(d);
    return names;
}

QString TextOf(const TVXInfoItem* e) {
    switch (e->Kind) {
    case ikFindParent:
        return static_cast<const TVXInfoFindParent*>(e)->Text;
    case ikFindResultSub:
        return static_cast<const TVXInfoFindResultSub*>(e)->Text;
    case ikFindFileSub:
        return static_cast<const TVXInfoFindFileSub*>(e)->Text;
    default:
        return QStringLiteral("<other>");
    }
}

class FindFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Tmp.isValid());
        Root = Tmp.path();
        Sink = std::make_unique<TVXFindFileSink>(Infos, [this] { ++Refreshes; });
    }
    void TearDown() override {
        if (Sink) WaitIdle();
    }

    void WaitIdle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Sink->Searching(); }, 60000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs one search to its end and returns its group's lines: hits, then the summary.
    QStringList Search(const QString& folder, const QString& text, bool subDirs = true,
                       int type = 0) {
        Sink->StartFileSearch(folder, text, subDirs, type);
        WaitIdle();
        return Children(Infos.Count() - 1);
    }

    QStringList Children(qsizetype top) const {
        QStringList out;
        const auto* g = static_cast<const TVXInfoFindParent*>(Infos.Items(top));
        for (const auto& c : g->Children)
            out << TextOf(c.get());
        return out;
    }
    QString Title(qsizetype top) const { return TextOf(Infos.Items(top)); }
    QString Path(const QString& rel) const { return Root + u'/' + rel; }

    QTemporaryDir Tmp;
    QString Root;
    TVXInfoList Infos;
    int Refreshes = 0;
    std::unique_ptr<TVXFindFileSink> Sink;
};

const QRegularExpression CountLine(QStringLiteral("^(\\d+) 件見つかりました  \\d+ms$"));

} // namespace

TEST_F(FindFile, HitLimitIsReportedFromAThousandOn) {
    // 1,500 hits arrive over many deliveries, in the order the folder lists them.
    MakeFiles(Path("many"), QStringLiteral("pic%1.png"), 1500);
    QStringList lines = Search(Path("many"), "pic");
    EXPECT_EQ(lines.takeLast(), rsFileSearchStopped);
    QStringList expected;
    for (const QString& name : Listing(Path("many")))
        expected << Path("many/") + name;
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(Refreshes, 2); // at the start and at the end, not per hit

    struct Case {
        int Hits;
        bool Stopped;
    };
    for (const Case c : {Case{999, false}, Case{1000, true}}) {
        const QString dir = Path(QStringLiteral("exact%1").arg(c.Hits));
        MakeFiles(dir, QStringLiteral("x%1.gif"), c.Hits);
        const QStringList got = Search(dir, "X");
        ASSERT_EQ(got.size(), c.Hits + 1);
        if (c.Stopped)
            EXPECT_EQ(got.last(), rsFileSearchStopped);
        else
            EXPECT_EQ(CountLine.match(got.last()).captured(1), QStringLiteral("999"));
    }
}

TEST_F(FindFile, LimitSkipsLaterFoldersButFinishesTheOpenOnes) {
    QDir().mkpath(Path("top/a"));
    QDir().mkpath(Path("top/b"));
    for (const char* name : {"top1.png", "top2.png", "top3.png"})
        Touch(Path("top/") + name);
    // Whichever folder comes first in the listing yields the thousand hits.
    QString first, second;
    for (const QString& name : Listing(Path("top")))
        if (name.size() == 1) (first.isEmpty() ? first : second) = name;
    MakeFiles(Path("top/") + first, QStringLiteral("p%1.png"), 1000);
    MakeFiles(Path("top/") + second, QStringLiteral("p%1.png"), 5);

    const QStringList lines = Search(Path("top"), "p");
    EXPECT_EQ(lines.size(), 1000 + 3 + 1);
    EXPECT_EQ(lines.filter(QStringLiteral("/top/%1/").arg(second)).size(), 0);
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("/top/top\\d\\.png$"))).size(), 3);
    EXPECT_EQ(lines.last(), rsFileSearchStopped);
}

TEST_F(FindFile, MatchRules) {
    for (const char* rel :
         {"PHOTO.PNG", "photo.jpg", "photo.jpeg", "photo.txt", "Photo.Bmp", ".photo.png",
          ".hidden/photo.gif", "sub/deep/photo.gif", "photosub/other.png", "note.png.txt"}) {
        QDir().mkpath(QFileInfo(Path(rel)).path());
        Touch(Path(rel));
    }
    ASSERT_EQ(mkfifo(QFile::encodeName(Path("fifo_photo.png")).constData(), 0600), 0);
    ASSERT_EQ(symlink("PHOTO.PNG", QFile::encodeName(Path("link_photo.png")).constData()), 0);
    ASSERT_EQ(symlink(".", QFile::encodeName(Path("sub/deep/loop")).constData()), 0);
    ASSERT_EQ(symlink("..", QFile::encodeName(Path("sub/deep/up")).constData()), 0);

    struct Case {
        const char* Text;
        bool Sub;
        int Type;
        QStringList Hits;
    };
    const Case cases[] = {
        // Capitals found either way, shown as spelled; folder names never match; the text file,
        // the hidden file, the hidden folder and the pipe are never hits; a link to a file is.
        {"photo",
         true,
         0,
         {"PHOTO.PNG", "photo.jpg", "photo.jpeg", "Photo.Bmp", "sub/deep/photo.gif",
          "link_photo.png"}},
        {"PHOTO",
         false,
         0,
         {"PHOTO.PNG", "photo.jpg", "photo.jpeg", "Photo.Bmp", "link_photo.png"}},
        {"photo", true, 2, {"photo.jpg"}},
        {"photo", true, 3, {"photo.jpeg"}},
        {"photo", true, 1, {"Photo.Bmp"}},
        {"photo", true, 5, {"PHOTO.PNG", "link_photo.png"}},
        {"png", true, 0, {"PHOTO.PNG", "link_photo.png", "photosub/other.png"}},
        {"", true, 0, {}},
        {"missing", true, 0, {}},
    };
    for (const Case& c : cases) {
        QStringList lines = Search(Root, c.Text, c.Sub, c.Type);
        const QString summary = lines.takeLast();
        QStringList expected;
        for (const QString& rel : c.Hits)
            expected << Path(rel);
        expected.sort();
        lines.sort();
        EXPECT_EQ(lines, expected) << c.Text << " type " << c.Type;
        if (c.Hits.isEmpty())
            EXPECT_EQ(summary, rsNotFound);
        else
            EXPECT_EQ(CountLine.match(summary).captured(1), QString::number(c.Hits.size()));
    }
    // The title shows the lower-cased text.
    Search(Root, "ABC");
    EXPECT_EQ(Title(Infos.Count() - 1), QStringLiteral("[File検索] \"abc\""));
}

TEST_F(FindFile, MissingOrEmptyFolderFindsNothing) {
    Touch(Path("a.png"));
    EXPECT_EQ(Search(Path("nowhere"), "a"), QStringList{rsNotFound});
    EXPECT_EQ(Search(QString(), "a"), QStringList{rsNotFound});
}

TEST_F(FindFile, UnreadableFoldersAreSkippedAsUser) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every folder; run as a user to test this";
    MakeFiles(Path("locked"), QStringLiteral("a%1.png"), 2);
    Touch(Path("a_open.png"));
    ASSERT_EQ(chmod(QFile::encodeName(Path("locked")).constData(), 0), 0);
    EXPECT_EQ(Search(Root, "a").first(), Path("a_open.png"));
    chmod(QFile::encodeName(Path("locked")).constData(), 0700);
}

TEST_F(FindFile, AHitBelowANameThatIsNoTextIsAnErrorLineNamingIt) {
    // "写真" in Shift-JIS, as old archives unpack it: no UTF-8 text.
    TRawNames raw;
    const QString folder = raw.MakeDir(Root, "\x8e\xca\x90\x5e");
    Touch(Path("made.png"));
    raw.MoveTo(Path("made.png"), folder, "pic.png");
    Touch(Path("pic2.png"));
    Sink->StartFileSearch(Root, "pic", true, 0);
    WaitIdle();
    const QStringList lines = Children(0);
    // The hit that names a real file, then the summary counting it alone.
    ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[0], Path("pic2.png"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1")));
    // One error line names the other, as it can be shown: each byte that is no UTF-8 one U+FFFD.
    ASSERT_EQ(Infos.Count(), 2);
    ASSERT_EQ(Infos.Items(1)->Kind, ikError);
    const QString shown = Root + u"/\uFFFD\u0290^/pic.png"_qs;
    EXPECT_EQ(static_cast<const TVXInfoError*>(Infos.Items(1))->Text, rsNameNotText.arg(shown));

    // A search started in that folder (entered in the browser) walks it by its own bytes.
    Sink->StartFileSearch(folder, "pic", true, 0);
    WaitIdle();
    ASSERT_EQ(Infos.Count(), 4); // the group, then the error line its walk gave
    EXPECT_EQ(Children(2), QStringList{rsNotFound});
    EXPECT_EQ(static_cast<const TVXInfoError*>(Infos.Items(3))->Text, rsNameNotText.arg(shown));
}

TEST_F(FindFile, TwoSearchesAtOnceEachFillTheirOwnGroup) {
    MakeFiles(Path("one"), QStringLiteral("one%1.png"), 300);
    MakeFiles(Path("two"), QStringLiteral("two%1.png"), 200);
    Sink->StartFileSearch(Path("one"), "one", true, 0);
    Sink->StartFileSearch(Path("two"), "two", true, 0);
    EXPECT_EQ(Sink->RunningSearches(), 2);
    WaitIdle();
    ASSERT_EQ(Infos.Count(), 2);
    EXPECT_EQ(Title(0), QStringLiteral("[File検索] \"one\"")); // in the order they were started
    const QStringList one = Children(0), two = Children(1);
    EXPECT_EQ(one.size(), 301);
    EXPECT_EQ(two.size(), 201);
    EXPECT_EQ(one.filter("/one/one").size(), 300);
    EXPECT_EQ(two.filter("/two/two").size(), 200);
    EXPECT_EQ(Refreshes, 4);
}

TEST_F(FindFile, ClearedSearchNeverReachesTheGroupMadeAfterIt) {
    for (int d = 0; d < 20; ++d)
        MakeFiles(Path(QStringLiteral("d%1").arg(d)), QStringLiteral("hit%1.png"), 100);
    QPointer<TVXFindFileThread> worker = Sink->StartFileSearch(Root, "hit", true, 0);
    // Hits reach the list only through the event loop, so every one of them comes after this.
    Infos.Clear();
    const TVXInfoGroupId later = Infos.AddFileSearch(QStringLiteral("later"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.isNull(); }, 60000));
    EXPECT_EQ(Infos.LineCount(), 1);
    EXPECT_TRUE(Infos.FindGroup(later)->Children.empty());
    EXPECT_EQ(Refreshes, 1); // the start only: a search without its group refreshes nothing
}

TEST_F(FindFile, EndingTheSinkStopsRunningWorkersWithoutWaiting) {
    for (int d = 0; d < 50; ++d)
        MakeFiles(Path(QStringLiteral("d%1").arg(d)), QStringLiteral("f%1.jpg"), 100);
    QPointer<TVXFindFileThread> worker = Sink->StartFileSearch(Root, "f", true, 0);
    Sink.reset(); // as at program end: the worker may still be walking
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.isNull(); }, 60000));
    EXPECT_EQ(Infos.LineCount(), 1); // the group and nothing after it
}
