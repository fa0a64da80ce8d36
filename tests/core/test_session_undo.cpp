// The session's history: random edits of every kind on a generated project are taken back and
// done again to the byte of the written project file, and random undos and redos agree with a
// replay of the steps that stand.
#include "TestSession.h"
#include "TestSupport.h"
#include "VXConst.h"
#include "VXPicBudget.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <functional>

namespace {

enum TOpKind {
    opNudge,
    opDrag,
    opDelete,
    opCutPaste,
    opCopyPaste,
    opBack,
    opFront,
    opInputX,
    opMemo,
    opVisible,
    opTrans,
    opTrColor,
    opAddFrame,
    opDeleteFrame,
    opRenameFrame,
    opMoveFrame,
    opFrameVisible,
    opAddFiles,
    opRelink,
    opKinds
};

// One edit as the user would make it: the frame it is made in (an index, taken modulo the
// frame count), the selected rows and its arguments.
struct TOp {
    int Kind = 0;
    int Frame = 0;
    int Other = 0; // a second frame (paste target, move target)
    TVXRows Rows;
    int A = 0, B = 0;
};

class SessionUndo : public Session {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i)
            Pictures << Picture(QStringLiteral("p%1.png").arg(i));
    }

    // Three frames of pictures, some shown, with memos and positions; saved as the start.
    QString StartProject() {
        MakeFrames("ABC");
        for (int f = 0; f < 3; ++f) {
            for (int i = 0; i < 4 + f; ++i) {
                TVXItem* item = AddItem(S.Frames().Frames(f), Pictures[(f + i) % 3], (i % 2) == 0);
                item->PosX = 10 * i - f;
                item->PosY = 3 * f;
                item->Memo1 = QStringLiteral("m%1%2").arg(f).arg(i);
            }
        }
        S.ClearHistory();
        const QString path = Dir.filePath(QStringLiteral("start.kvt"));
        S.SaveProject(path);
        return path;
    }

    TOp RandomOp(QRandomGenerator& rng) {
        TOp op;
        op.Kind = int(rng.bounded(opKinds));
        op.Frame = int(rng.bounded(4));
        op.Other = int(rng.bounded(4));
        // Mostly the first rows, so that nudges often touch the same items and merge.
        const int count = 1 + int(rng.bounded(3));
        const int first = rng.bounded(3) == 0 ? int(rng.bounded(8)) : 0;
        for (int i = 0; i < count; ++i)
            op.Rows.push_back(first + i * (1 + int(rng.bounded(2))));
        op.A = int(rng.bounded(7)) - 3;
        op.B = int(rng.bounded(7)) - 3;
        return op;
    }

    // Carries out the edit on a session; frames are chosen by index, so the same edit does the
    // same on a session of the same document.
    void Apply(TVXSession& s, const TOp& op) {
        const int frames = int(s.Frames().Count());
        const auto frameAt = [&](int i) {
            return frames ? s.Frames().Frames(i % frames) : nullptr;
        };
        s.SelectFrame(frameAt(op.Frame));
        const int items = s.CurFrame() ? int(s.CurFrame()->Count()) : 0;
        TVXRows valid;
        for (int row : op.Rows)
            if (row < items) valid.push_back(row);
        switch (op.Kind) {
        case opNudge:
            s.NudgeItems(op.Rows, op.A, op.B);
            break;
        case opDrag:
            s.BeginDrag(op.Rows);
            s.MoveItemsBy(op.Rows, op.A * 5, op.B);
            s.MoveItemsBy(op.Rows, op.B, -op.A * 7);
            s.EndDrag();
            break;
        case opDelete:
            s.DeleteItems(op.Rows);
            break;
        case opCutPaste:
        case opCopyPaste:
            // Nothing to take: nothing pasted, so that the clipboard of earlier edits never counts.
            if (valid.empty()) break;
            if (op.Kind == opCutPaste)
                s.CutItems(op.Rows);
            else
                s.CopyItems(op.Rows);
            s.SelectFrame(frameAt(op.Other));
            s.PasteItems(op.A);
            break;
        case opBack:
            s.MoveItemsBack(op.Rows);
            break;
        case opFront:
            s.MoveItemsFront(op.Rows);
            break;
        case opInputX:
            s.InputItems(op.Rows, TVXItemField::PosX, QString::number(op.A * 100));
            break;
        case opMemo:
            s.InputItems(op.Rows, op.B > 0 ? TVXItemField::Memo2 : TVXItemField::Memo1,
                         QStringLiteral("memo %1").arg(op.A));
            break;
        case opVisible:
            s.SetItemsVisible(op.Rows, op.A > 0);
            break;
        case opTrans:
            s.SetItemsTrans(op.Rows, op.A > 0);
            break;
        case opTrColor:
            s.SetItemsTrColor(op.Rows, TVXColor(op.A * 0x10203 + 0x808080));
            break;
        case opAddFrame:
            s.AddFrame(op.A);
            break;
        case opDeleteFrame:
            if (frames) s.DeleteFrame(op.Frame % frames);
            break;
        case opRenameFrame:
            if (frames) s.RenameFrame(op.Frame % frames, QStringLiteral("F%1").arg(op.A));
            break;
        case opMoveFrame:
            if (frames) s.MoveFrame(op.Frame % frames, op.Other % frames);
            break;
        case opFrameVisible:
            if (frames) s.SetFrameVisible(op.Frame % frames, op.A > 0);
            break;
        case opAddFiles:
            s.AddItemFiles({Pictures[(op.A + 3) % 3], Dir.filePath("missing.png"), Pictures[0]});
            break;
        case opRelink: {
            std::vector<TVXPathChange> changes;
            for (int row : valid)
                changes.push_back({s.CurFrame()->Items(row)->Id, Pictures[(row + op.A + 3) % 3]});
            s.SetItemPaths(changes, QStringLiteral("relink"));
            break;
        }
        }
    }

    // The project as written now, to a file of its own.
    QByteArray Written(TVXSession& s) {
        const QString path = Dir.filePath(QStringLiteral("w%1.kvt").arg(++FWrites));
        const QString name = s.ProjectFile();
        s.SaveProject(path);
        s.SetProjectFile(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QStringList Pictures;

private:
    int FWrites = 0;
};

TEST_F(SessionUndo, UndoAllAndRedoAllGiveTheSameFilesByteForByte) {
    const QString start = StartProject();
    const QByteArray first = Written(S);
    for (quint32 seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        S.OpenProject(start);
        ASSERT_EQ(Written(S), first);
        QRandomGenerator rng(seed);
        for (int i = 0; i < 80; ++i)
            Apply(S, RandomOp(rng));
        EXPECT_GT(S.History().count(), 30); // most edits made a step
        EXPECT_TRUE(S.IsModified());
        const QByteArray last = Written(S); // marks the history clean where it stands
        EXPECT_FALSE(S.IsModified());
        while (S.CanUndo())
            S.Undo();
        EXPECT_EQ(Written(S), first);
        while (S.CanRedo())
            S.Redo();
        EXPECT_EQ(Written(S), last);
    }
}

TEST_F(SessionUndo, RandomUndoAndRedoAgreeWithAReplayOfTheStandingSteps) {
    const QString start = StartProject();
    // A group: the edits whose steps an undo takes back together (nudges that merged), and how
    // many steps of the history they made.
    struct TGroup {
        std::vector<TOp> Ops;
        int Steps = 0;
    };
    for (quint32 seed : {7u, 8u, 9u}) {
        SCOPED_TRACE(seed);
        S.OpenProject(start);
        QRandomGenerator rng(seed);
        std::vector<TGroup> groups;
        size_t done = 0;
        QSignalSpy changed(&S.Document(), &TVXDocument::Changed);
        for (int i = 0; i < 120; ++i) {
            const quint32 action = rng.bounded(10);
            if (action < 6) {
                const TOp op = RandomOp(rng);
                const int index = S.History().index();
                changed.clear();
                Apply(S, op);
                const int steps = S.History().index() - index;
                if (steps > 0) {
                    groups.resize(done);
                    groups.push_back({{op}, steps});
                    ++done;
                } else if (!changed.isEmpty()) {
                    ASSERT_GT(done, 0u); // merged into the last step
                    groups.resize(done);
                    groups.back().Ops.push_back(op);
                }
            } else if (action < 8 && done > 0) {
                for (int s = 0; s < groups[done - 1].Steps; ++s)
                    S.Undo();
                --done;
            } else if (action >= 8 && done < groups.size()) {
                for (int s = 0; s < groups[done].Steps; ++s)
                    S.Redo();
                ++done;
            }
            if (i % 40 != 39) continue;
            TVXSession replay(QStringLiteral("/program/newfile.kvt"));
            replay.OpenProject(start);
            for (size_t g = 0; g < done; ++g)
                for (const TOp& op : groups[g].Ops)
                    Apply(replay, op);
            ASSERT_EQ(Written(S), Written(replay)) << "after action " << i;
        }
    }
}

TEST_F(SessionUndo, StepsAreNamedAndRestoreTheFrameAndTheRows) {
    MakeFrames("AB");
    for (int f = 0; f < 2; ++f)
        for (int i = 0; i < 3; ++i)
            AddItem(S.Frames().Frames(f), Pictures[i]);
    S.SelectFrame(S.Frames().Frames(0));
    QSignalSpy rows(&S.Document(), &TVXDocument::RowsRestored);
    EXPECT_FALSE(S.CanUndo());
    EXPECT_FALSE(S.IsModified());

    // Five nudges of the same items are one step; other items make another.
    for (int i = 0; i < 5; ++i)
        S.NudgeItems({1, 2}, 1, 0);
    EXPECT_EQ(S.History().count(), 1);
    EXPECT_EQ(S.UndoText(), rsStepMove);
    S.NudgeItems({1}, 0, 1);
    EXPECT_EQ(S.History().count(), 2);
    // A drag is one step from press to release, however many moves it has.
    S.BeginDrag({0});
    for (int i = 0; i < 10; ++i)
        S.MoveItemsBy({0}, 2, -1);
    EXPECT_EQ(S.History().count(), 2);
    S.EndDrag();
    EXPECT_EQ(S.History().count(), 3);
    EXPECT_EQ(S.CurFrame()->Items(0)->PosX, 20);
    S.SelectFrame(S.Frames().Frames(1));
    S.DeleteItems({0, 2});
    EXPECT_EQ(S.UndoText(), rsStepDelete);
    EXPECT_TRUE(S.IsModified());

    // Undo goes back to frame A's drag after restoring B's rows, each time with its frame.
    S.SelectFrame(S.Frames().Frames(0));
    S.Undo();
    EXPECT_EQ(Current(), "B");
    EXPECT_EQ(S.CurFrame()->Count(), 3);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.takeLast().at(0).value<TVXRows>(), (TVXRows{0, 2}));
    EXPECT_EQ(S.RedoText(), rsStepDelete);
    S.Undo();
    EXPECT_EQ(Current(), "A");
    EXPECT_EQ(S.CurFrame()->Items(0)->PosX, 0);
    EXPECT_EQ(rows.takeLast().at(0).value<TVXRows>(), TVXRows{0});
    S.Undo();
    S.Undo();
    EXPECT_EQ(S.CurFrame()->Items(1)->PosX, 0);
    EXPECT_FALSE(S.CanUndo());
    EXPECT_FALSE(S.IsModified()); // back at the clean index
    S.Redo();
    EXPECT_EQ(S.CurFrame()->Items(1)->PosX, 5);

    // Saving marks the history clean; New and Open start an empty one.
    QSignalSpy modified(&S.Document(), &TVXDocument::ModifiedChanged);
    S.SaveProject(Dir.filePath("saved.kvt"));
    EXPECT_FALSE(S.IsModified());
    S.Undo();
    EXPECT_TRUE(S.IsModified());
    EXPECT_EQ(modified.size(), 2);
    S.ClearProject();
    EXPECT_FALSE(S.CanUndo());
    EXPECT_FALSE(S.CanRedo());
    EXPECT_FALSE(S.IsModified());
}

// A search hit of an item deleted reads nothing; the undo brings the item back under its id,
// also when its frame was deleted, and nothing freed is reached on the way (ASan builds).
TEST_F(SessionUndo, HitsFollowItemsThroughDeletesAndUndos) {
    MakeFrames("AB");
    TVXItem* a = AddItem(S.Frames().Frames(1), Pictures[0], true);
    AddItem(S.Frames().Frames(1), Pictures[1], true);
    const TVXItemId id = a->Id;
    S.SelectFrame(S.Frames().Frames(1));
    V.InvalidateDrawList(); // the items were added past the session
    ASSERT_EQ(V.DrawList().size(), 2u);
    int f = -1, i = -1;

    S.DeleteItems({0});
    EXPECT_FALSE(S.FindItemOwner(id, f, i));
    EXPECT_EQ(V.DrawList().size(), 1u);
    S.Undo();
    ASSERT_TRUE(S.FindItemOwner(id, f, i));
    EXPECT_EQ(f, 1);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(V.DrawList().size(), 2u);

    S.DeleteFrame(1);
    EXPECT_FALSE(S.FindItemOwner(id, f, i));
    EXPECT_TRUE(V.DrawList().empty());
    S.Undo();
    EXPECT_EQ(S.FindItem(id), a);
    EXPECT_EQ(V.DrawList().size(), 2u);
    S.Redo();
    EXPECT_TRUE(V.DrawList().empty());
    // Forgetting the history frees the frame with its items: nothing reaches them.
    S.ClearHistory();
    EXPECT_EQ(S.FindItem(id), nullptr);
    EXPECT_TRUE(V.DrawList().empty());

    // Pasted items that an undo took out are freed when a new edit drops that step.
    S.SelectFrame(S.Frames().Frames(0));
    AddItem(S.CurFrame(), Pictures[2], true);
    V.InvalidateDrawList();
    S.CopyItems({0});
    S.PasteItems(0);
    const TVXItemId pasted = S.CurFrame()->Items(1)->Id;
    EXPECT_EQ(V.DrawList().size(), 2u);
    S.Undo();
    EXPECT_EQ(V.DrawList().size(), 1u);
    S.NudgeItems({0}, 1, 1);
    EXPECT_FALSE(S.CanRedo());
    EXPECT_EQ(S.FindItem(pasted), nullptr);
    EXPECT_EQ(V.DrawList().size(), 1u);
}

// Relinking many items of several frames is one step, and visible items show the new files.
TEST_F(SessionUndo, PathChangesOfManyItemsAreOneStep) {
    MakeFrames("AB");
    TVXItem* a = AddItem(S.Frames().Frames(0), Pictures[0], true);
    TVXItem* b = AddItem(S.Frames().Frames(1), Dir.filePath("gone.png"), true);
    const QString moved = Dir.filePath("moved.png");
    QImage big(7, 5, QImage::Format_RGB32);
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(moved));
    S.SetItemPaths({{a->Id, Pictures[1]}, {b->Id, moved}, {999999999, moved}},
                   QStringLiteral("relink"));
    EXPECT_EQ(S.History().count(), 1);
    EXPECT_EQ(S.UndoText(), QStringLiteral("relink"));
    EXPECT_EQ(a->Path, Pictures[1]);
    EXPECT_EQ(b->Path, moved);
    EXPECT_EQ(b->Width, 7);
    EXPECT_TRUE(b->Visible);
    S.Undo();
    EXPECT_EQ(a->Path, Pictures[0]);
    EXPECT_EQ(b->Path, Dir.filePath("gone.png"));
    EXPECT_TRUE(b->Visible);
}

} // namespace

// Pictures that only steps keep count against the picture budget: past their share the oldest
// steps let go of theirs, and an undo reads the picture again from its file.
TEST_F(SessionUndo, StepsLetGoOfPicturesPastTheirShareOfTheBudget) {
    QImage big(512, 512, QImage::Format_RGB32); // 1 MiB decoded
    big.fill(Qt::blue);
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files << SavePicture(Dir.path(), QStringLiteral("big%1.png").arg(i), big);
    MakeFrames("A");
    S.SelectFrame(S.Frames().Frames(0));
    for (const QString& file : files)
        AddItem(S.CurFrame(), file, true);
    const qint64 shown = VXPictureMemoryUsed();
    VXSetPictureBudget(qint64(10) << 20); // a quarter of it holds two of the three
    S.DeleteItems({0});
    S.DeleteItems({0});
    S.DeleteItems({0});
    VXSetPictureBudget(0);
    EXPECT_LT(VXPictureMemoryUsed(), shown); // the first step let go of its picture
    S.Undo();
    S.Undo();
    S.Undo(); // the oldest step's item, whose picture went
    ASSERT_EQ(S.CurFrame()->Count(), 3);
    for (const TVXItem* item : S.CurFrame()->List()) {
        EXPECT_FALSE(item->Picture.IsEmpty()) << item->FileName.toStdString();
        EXPECT_EQ(item->Width, 512);
    }
}
