// The memo window: its lines, replaced whole, and the text area's layout.
#include "VXMemo.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A memo window is driven on its own, without the main form: lines go in through SetLines and are
// read back across hiding and showing, then scroll bars and placement are checked on a shown
// window.
TEST(Memo, LinesAreReplacedWholeAndKeptWhileHidden) {
    TFormMemo memo;
    const QStringList listing = {QStringLiteral("[Frame1]"), QStringLiteral("C:\\pic\\a.png"),
                                 QString(), QStringLiteral("/写真/ŝ😀\u0301.gif"),
                                 QStringLiteral("[Frame2]")};
    memo.SetLines(listing);
    EXPECT_EQ(memo.Lines(), listing);
    // Updates left switched off after a replacement would keep the text area from repainting.
    EXPECT_TRUE(memo.Memo->updatesEnabled());

    memo.show();
    memo.hide();
    memo.show();
    EXPECT_EQ(memo.Lines(), listing);

    memo.SetLines({QStringLiteral("only")});
    EXPECT_EQ(memo.Lines(), QStringList{QStringLiteral("only")});
    memo.SetLines({});
    // A text document keeps at least one block even when empty, yet an empty list must read back
    // as empty, not as one blank line.
    EXPECT_TRUE(memo.Lines().isEmpty());
    EXPECT_TRUE(memo.isVisible());
}

TEST(Memo, LongLinesScrollSidewaysAndTheWindowOpensOverItsOwner) {
    QWidget owner;
    owner.setGeometry(100, 80, 600, 400);
    owner.show();
    auto* memo = new TFormMemo(&owner);
    EXPECT_EQ(memo->Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    memo->SetLines({QString(2000, u'x'), QStringLiteral("short")});
    memo->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(memo));
    EXPECT_TRUE(memo->Memo->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(memo->Memo->verticalScrollBar()->isVisible());
    EXPECT_GT(memo->Memo->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(memo->Memo->document()->blockCount(), 2);
    // Frame geometry includes the window border. The small tolerance, horizontal plus vertical
    // distance, absorbs the rounding of halved sizes.
    EXPECT_LE((memo->frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(),
              2);
    // Moved away by the user, it stays where it was put when shown again.
    memo->hide();
    memo->move(5, 6);
    memo->show();
    EXPECT_EQ(memo->pos(), QPoint(5, 6));
}

} // namespace
