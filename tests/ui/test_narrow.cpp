// Narrow columns and windows: a cut name, memo, frame name or message line shows its whole text
// as a tool tip, and message boxes are wide enough for their captions.
#include "UiSupport.h"
#include "VXConst.h"
#include "VXItemPane.h"
#include "VXLayoutUtils.h"
#include "VXListBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString LongName = QStringLiteral("背景の森と遠くの山並みを重ねた夕暮れの一枚");

class NarrowColumns : public ::testing::Test, public TMainWindowFixture {
protected:
    void SetUp() override {
        TFormMain& form = Start();
        form.resize(640, 480);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // The tip at the middle of a list row, x from the row's left.
    QString Tip(TVXListBox* list, int row, int x) {
        QCoreApplication::processEvents(); // lays out rows just inserted
        return ToolTipAt(list->viewport(), QPoint(x, list->ItemRect(row).center().y()));
    }
};

TEST_F(NarrowColumns, FrameNameCutByTheListShowsTheWholeLine) {
    TVXList* cut = AddFrame();
    cut->Name = LongName;
    AddItem(cut, Dir.filePath("a.png"));
    AddFrame()->Name = QStringLiteral("F");
    Form->SetPanelFrameWidth(120);
    Form->Session.RefreshFrameList();

    TVXListBox* list = Form->ListBoxFrames;
    EXPECT_EQ(Tip(list, 0, 40), LongName + QStringLiteral(" (1)"));
    EXPECT_EQ(Tip(list, 1, 40), QString());
    // Below the last row there is no row and no tip.
    EXPECT_EQ(ToolTipAt(list->viewport(), QPoint(40, list->ItemRect(1).bottom() + 10)), QString());

    Form->SetPanelFrameWidth(600);
    EXPECT_EQ(Tip(list, 0, 40), QString());
}

TEST_F(NarrowColumns, ItemCellsCutByTheirColumnsShowTheirWholeText) {
    TVXList* frame = AddFrame();
    TVXItem* item = AddItem(frame, Dir.filePath(LongName + QStringLiteral(".png")));
    item->Memo1 = QStringLiteral("夕方の光で撮り直すこと、影の向きに注意");
    item->Memo2 = QStringLiteral("m");
    Form->Session.RefreshItemList();
    TVXItemPane* pane = Form->ItemPane;
    QHeaderView* header = Form->HeaderItems;
    header->resizeSection(TVXItemPane::colMemo1, 60);
    const auto at = [&](int column) { return pane->SectionLeft(column) + 8; };

    TVXListBox* list = Form->ListBoxItems;
    EXPECT_EQ(Tip(list, 0, at(TVXItemPane::colMemo1)), item->Memo1);
    EXPECT_EQ(Tip(list, 0, at(TVXItemPane::colMemo2)), QString());
    EXPECT_EQ(Tip(list, 0, at(TVXItemPane::colTrans)), QString()); // boxes only
    EXPECT_EQ(Tip(list, 0, at(TVXItemPane::colMemo3)), QString()); // empty memo
    // The name column starts after the box and the icon.
    header->resizeSection(TVXItemPane::colName, 80);
    EXPECT_EQ(Tip(list, 0, at(TVXItemPane::colName)), item->FileName);
    header->resizeSection(TVXItemPane::colName, 44 + 6);
    EXPECT_EQ(Tip(list, 0, at(TVXItemPane::colName)), item->FileName); // no room at all

    // A column reaching beyond the list is cut by the list's edge: Memo1 starts 100 pixels before
    // that edge.
    const int shift = list->viewport()->width() - 100 - pane->SectionLeft(TVXItemPane::colMemo1);
    header->resizeSection(TVXItemPane::colName, header->sectionSize(TVXItemPane::colName) + shift);
    header->resizeSection(TVXItemPane::colMemo1, 2000);
    EXPECT_EQ(Tip(list, 0, at(TVXItemPane::colMemo1)), item->Memo1);
    // A column wide enough shows the whole text and no tip.
    const int need = QFontMetrics(list->font()).horizontalAdvance(item->Memo1) + 6;
    header->resizeSection(TVXItemPane::colMemo1, need);
    Form->resize(pane->SectionRight(TVXItemPane::colMemo1) + 400, 480);
    // The name column took up the wider window; narrowed again, Memo1 ends inside the list.
    const int over = pane->SectionRight(TVXItemPane::colMemo1) - list->viewport()->width() + 10;
    header->resizeSection(TVXItemPane::colName,
                          header->sectionSize(TVXItemPane::colName) - std::max(0, over));
    EXPECT_EQ(Tip(list, 0, at(TVXItemPane::colMemo1)), QString());
    header->resizeSection(TVXItemPane::colMemo1, need - 1);
    EXPECT_EQ(Tip(list, 0, at(TVXItemPane::colMemo1)), item->Memo1);
}

TEST_F(NarrowColumns, MessageLineCutByThePanelShowsTheWholeLine) {
    const QString error = QStringLiteral("/tmp/%1.png を読み込めませんでした。").arg(LongName);
    Form->Session.Infos().AddError(error);
    Form->Session.Infos().AddMessage(QStringLiteral("短い"));
    Form->Session.RefreshInfoList();
    TVXListBox* list = Form->ListBoxInfos;
    const int width = QFontMetrics(list->font()).horizontalAdvance(error);
    ASSERT_GT(width, 300);
    ASSERT_LT(width, 560);

    EXPECT_EQ(Tip(list, 0, 40), QString());
    // The rows keep their width when the window narrows; the list's edge cuts them.
    Form->resize(300, 480);
    EXPECT_EQ(Tip(list, 0, 40), error);
    EXPECT_EQ(Tip(list, 1, 40), QString());
}

// Runs `act` on the modal dialog that opens next.
void OnModal(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        act(modal);
        QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
    });
}

TEST(NarrowWindows, MessageBoxesAreWideEnoughForTheirCaptions) {
    TVXQtPrompts prompts;
    const QString longCaption = QStringLiteral("とても長い見出しの確認メッセージの箱");
    for (const QString& caption : {rsAboutCaption, longCaption}) {
        SCOPED_TRACE(caption.toStdString());
        int width = 0;
        OnModal([&](QWidget* box) { width = box->width(); });
        prompts.ShowMessage(caption, rsAppTitle + u'\r' + rsVersionLine);
        EXPECT_GE(width, VXCaptionWidth(caption));
        OnModal([&](QWidget* box) { width = box->width(); });
        prompts.Confirm(caption, QStringLiteral("x"));
        EXPECT_GE(width, VXCaptionWidth(caption));
    }
}

} // namespace
