// Saved visibility sets: what a set records, applying one as a single step, and its sidecar file
// beside the project.
#include "TestSession.h"
#include "TestSupport.h"
#include "VXSetEdit.h"
#include "VXSetsStore.h"

#include <QFile>

namespace {

class Sets : public Session {
protected:
    // Frames E (eyes: a shown, b hidden) and B (body, shown), saved as p.kvt.
    void MakeProject() {
        MakeFrames(QStringLiteral("EB"));
        S.SelectFrame(S.Frames().Frames(0));
        S.AddItemFiles({Picture(QStringLiteral("a.png")), Picture(QStringLiteral("b.png"))});
        S.SetItemsVisible({0}, true);
        S.SelectFrame(S.Frames().Frames(1));
        S.AddItemFiles({Picture(QStringLiteral("body.png"))});
        S.SetItemsVisible({0}, true);
        ProjectPath = Dir.filePath(QStringLiteral("p.kvt"));
        S.SaveProject(ProjectPath);
        S.ClearHistory();
    }
    TVXList* Frame(int row) const { return S.Frames().Frames(row); }
    // "a+b-" for the frame's items in row order, then the frame's own state.
    QString Shown(int row) const {
        QString text;
        for (const TVXItem* item : Frame(row)->List())
            text += QFileInfo(item->Path).baseName() + (item->Visible ? u'+' : u'-');
        return text + (Frame(row)->Visible ? QStringLiteral("|on") : QStringLiteral("|off"));
    }
    QString ProjectPath;
};

} // namespace

// The set of one frame changes that frame alone, in one step that one undo takes back, and still
// finds its items after they were put in another order.
TEST_F(Sets, ASetOfChosenFramesAppliesAsOneStepAndSurvivesReordering) {
    MakeProject();
    TVXSetsStore store(S);
    S.SelectFrame(Frame(0));
    S.SetItemsVisible({0}, false);
    S.SetItemsVisible({1}, true);
    store.Add(store.Capture(QStringLiteral("b"), {Frame(0)->Id}));
    S.SetItemsVisible({0}, true);
    S.SetItemsVisible({1}, false);
    S.SetFrameVisible(1, false); // outside the set
    S.MoveItemsFront({0});       // b first now
    ASSERT_EQ(Shown(0), QStringLiteral("b-a+|on"));
    const int steps = S.History().count();

    store.Apply(0);
    EXPECT_EQ(Shown(0), QStringLiteral("b+a-|on"));
    EXPECT_EQ(Shown(1), QStringLiteral("body+|off"));
    EXPECT_EQ(S.History().count(), steps + 1);
    EXPECT_EQ(V.DrawList(), (TVXDrawList{Frame(0)->Items(0)}));
    S.Undo();
    EXPECT_EQ(Shown(0), QStringLiteral("b-a+|on"));
    S.Redo();
    EXPECT_EQ(Shown(0), QStringLiteral("b+a-|on"));
    // Applying it again changes nothing and makes no step.
    store.Apply(0);
    EXPECT_EQ(S.History().count(), steps + 1);
}

// A set of every frame brings hidden frames back and hides frames it saw hidden; the compare
// view's draw list is what applying would show, without changing anything.
TEST_F(Sets, AWholeSetShowsAndHidesFramesAndItsDrawListMatchesApplying) {
    MakeProject();
    TVXSetsStore store(S);
    S.SetFrameVisible(1, false);
    store.Add(store.Capture(QStringLiteral("no body")));
    S.SetFrameVisible(1, true);
    S.SelectFrame(Frame(0));
    S.SetItemsVisible({1}, true);
    const QString before = Shown(0) + Shown(1);

    const TVXDrawList compared = store.DrawList(0);
    EXPECT_EQ(Shown(0) + Shown(1), before);
    store.Apply(0);
    EXPECT_EQ(Shown(0) + Shown(1), QStringLiteral("a+b-|onbody+|off"));
    EXPECT_EQ(compared, V.DrawList());
    S.Undo();
    EXPECT_EQ(Shown(0) + Shown(1), before);
}

// Sets live in the sidecar: kept across closing and opening the project again, which itself is
// never written; another project has its own.
TEST_F(Sets, SetsAreKeptBesideTheProjectAndTheProjectFileIsNotWritten) {
    MakeProject();
    const QByteArray project = ReadTestFile(ProjectPath);
    TVXVisSets saved;
    {
        TVXSetsStore store(S);
        store.Add(store.Capture(QStringLiteral("一")));
        store.Add(store.Capture(QStringLiteral("two \"=; x")));
        ASSERT_TRUE(store.Move(1, 0));
        store.Rename(1, QStringLiteral("壱"));
        saved = store.Sets();
        EXPECT_EQ(store.FilePath(), ProjectPath + QStringLiteral(".sets"));
    }
    EXPECT_EQ(ReadTestFile(ProjectPath), project);

    TVXSession other(QStringLiteral("/program/newfile.kvt"));
    TVXSetsStore reopened(other);
    other.OpenProject(ProjectPath);
    EXPECT_EQ(reopened.Sets(), saved);
    EXPECT_EQ(reopened.Sets()[0].Name, QStringLiteral("two \"=; x"));

    other.ClearProject();
    EXPECT_EQ(reopened.Count(), 0);
    other.OpenProject(ProjectPath);
    EXPECT_EQ(reopened.Count(), 2);
    reopened.Remove(0);
    other.OpenProject(ProjectPath);
    EXPECT_EQ(reopened.Count(), 1);
    EXPECT_EQ(ReadTestFile(ProjectPath), project);
}

// Saving under another name takes the sets along; a project never saved keeps them until its
// first save.
TEST_F(Sets, SetsFollowTheProjectToANewName) {
    MakeProject();
    TVXSetsStore store(S);
    store.Add(store.Capture(QStringLiteral("x")));
    const QString moved = Dir.filePath(QStringLiteral("q.kvt"));
    S.SaveProject(moved);
    TVXVisSets read;
    QString why;
    ASSERT_TRUE(VXReadSets(VXSetsPath(moved), read, why));
    EXPECT_EQ(read, store.Sets());

    S.ClearProject();
    store.Add(store.Capture(QStringLiteral("new")));
    EXPECT_FALSE(QFileInfo::exists(VXSetsPath(S.ProjectFile())));
    const QString fresh = Dir.filePath(QStringLiteral("fresh.kvt"));
    S.SaveProject(fresh);
    ASSERT_TRUE(VXReadSets(VXSetsPath(fresh), read, why));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Name, QStringLiteral("new"));
}

// A sidecar that is not one reads as no sets with one message line, and is never written over;
// counts that claim more than the file holds cost nothing.
TEST_F(Sets, ADamagedSidecarGivesOneLineAndIsKept) {
    MakeProject();
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        bool Readable;
        int Count;
    };
    const TCase cases[] = {
        {"binary", QByteArray("\x00\xff\xfe[Sets\x01\n", 11), false, 0},
        {"another format", "[Sets]\r\nFormat=7\r\nCount=1\r\n", false, 0},
        {"huge counts",
         "[Sets]\r\nFormat=1\r\nCount=2000000000\r\n[Set_1]\r\nName=x\r\n"
         "Frames=999999999\r\nFrame1=E\r\nFrame1Items=999999999\r\n",
         true, 1},
    };
    const QString sidecar = VXSetsPath(ProjectPath);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile file(sidecar);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.Bytes);
        file.close();
        const int lines = int(S.Infos().Count());
        S.OpenProject(ProjectPath);
        TVXSetsStore store(S);
        EXPECT_EQ(store.Count(), c.Count);
        EXPECT_EQ(int(S.Infos().Count()), c.Readable ? 0 : 1) << lines;
        if (c.Readable) continue;
        store.Add(store.Capture(QStringLiteral("x")));
        EXPECT_EQ(ReadTestFile(sidecar), c.Bytes);
        EXPECT_EQ(store.Count(), 1); // kept in memory all the same
    }
}
