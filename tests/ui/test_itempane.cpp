// The item list: header, columns, row colours, box toggles, selection and double clicks.
#include "UiSupport.h"
#include "VXImageView.h"
#include "VXItemPane.h"
#include "VXListBox.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using P = TVXItemPane;

class ItemPane : public ::testing::Test, public TMainWindowFixture {
protected:
    void SetUp() override {
        Start();
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        Pane = Form->ItemPane;
        List = Form->ListBoxItems;
        Frame = AddFrame();
        // Row 0 loaded and shown, rows 1 and 2 never loaded, row 3 a file that is gone.
        for (const char* name : {"a.png", "b.bmp", "c.jpg"})
            AddPictureItem(Frame, MakePicture(Dir.path(), QString::fromLatin1(name), 5, 4));
        AddItem(Frame, Dir.filePath("gone.png"));
        Frame->Items(0)->SetVisible(true);
        Form->Session.RefreshItemList();
    }
    TVXItem* Item(int row) { return Frame->Items(row); }
    QPoint At(int row, int section, int dx) {
        QCoreApplication::processEvents(); // lays out rows just inserted
        return QPoint(Pane->SectionLeft(section) + dx, List->ItemRect(row).center().y());
    }
    void Click(int row, int section, int dx, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(List->viewport(), button, mods, At(row, section, dx));
    }
    // The row as painted; the view lays out inserted rows when events are processed.
    QImage Row(int row) {
        QCoreApplication::processEvents();
        return List->viewport()->grab().toImage().copy(List->ItemRect(row));
    }

    TVXItemPane* Pane = nullptr;
    TVXListBox* List = nullptr;
    TVXList* Frame = nullptr;
};

TEST_F(ItemPane, HeaderSections) {
    struct TSection {
        QString Text;
        int Width;
        Qt::Alignment Align;
    };
    const TSection sections[] = {
        {"ID", 40, Qt::AlignRight},    {"表示:Name", 105, Qt::AlignLeft},
        {"Type", 50, Qt::AlignLeft},   {"X", 40, Qt::AlignRight},
        {"Y", 40, Qt::AlignRight},     {"透過:色", 60, Qt::AlignHCenter},
        {"Memo1", 150, Qt::AlignLeft}, {"Memo2", 60, Qt::AlignLeft},
        {"Memo3", 60, Qt::AlignLeft},  {"", 18, Qt::AlignLeft},
    };
    QHeaderView* header = Form->HeaderItems;
    ASSERT_EQ(header->count(), P::ColumnCount);
    EXPECT_EQ(header->height(), 17);
    EXPECT_EQ(header->mapTo(Form.get(), QPoint(0, 0)).x(),
              List->viewport()->mapTo(Form.get(), QPoint(0, 0)).x());
    for (int s = 0; s < P::ColumnCount; ++s) {
        SCOPED_TRACE(s);
        const TSection& want = sections[s];
        QAbstractItemModel* model = header->model();
        EXPECT_EQ(model->headerData(s, Qt::Horizontal).toString(), want.Text);
        const auto align =
            Qt::Alignment(model->headerData(s, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
        EXPECT_EQ(align & Qt::AlignHorizontal_Mask, want.Align);
        EXPECT_EQ(header->sectionSize(s), want.Width);
        EXPECT_EQ(header->sectionResizeMode(s), QHeaderView::Interactive);
    }
    // Widening a section moves every section to its right and shrinks none.
    const int memo2 = header->sectionPosition(P::colMemo2);
    header->resizeSection(P::colMemo1, 150 + 40);
    EXPECT_EQ(header->sectionSize(P::colName), 105);
    EXPECT_EQ(header->sectionPosition(P::colMemo2), memo2 + 40);
    header->resizeSection(P::colName, 105 + 20); // the Name|Type border
    EXPECT_EQ(header->sectionSize(P::colName), 125);
    EXPECT_EQ(header->sectionPosition(P::colName + 1), header->sectionPosition(P::colName) + 125);
}

// "表示:Name" and "Frames" take up what the window's width gives and takes, while a column
// dragged wider still pushes the columns right of it further right.
TEST_F(ItemPane, NameAndFramesStretchWithTheWindowOnly) {
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    QHeaderView* items = Form->HeaderItems;
    QHeaderView* frames = Form->HeaderFrames;
    const int name = items->sectionSize(TVXItemPane::colName);
    const int frameName = frames->sectionSize(0);
    const int left = Form->ItemPane->SectionLeft(TVXItemPane::colY);
    const int itemsWidth = items->width(), framesWidth = frames->width();
    Form->resize(Form->width() + 300, Form->height());
    QCoreApplication::processEvents();
    const int grown = items->width() - itemsWidth;
    ASSERT_GT(grown, 0);
    EXPECT_EQ(items->sectionSize(TVXItemPane::colName), name + grown);
    EXPECT_EQ(Form->ItemPane->SectionLeft(TVXItemPane::colY), left + grown);
    EXPECT_EQ(frames->sectionSize(0), frameName + (frames->width() - framesWidth));

    // A column dragged wider: the name keeps its width, the columns after it move right.
    const int x = items->sectionSize(TVXItemPane::colX);
    items->resizeSection(TVXItemPane::colX, x + 50);
    EXPECT_EQ(items->sectionSize(TVXItemPane::colName), name + grown);
    EXPECT_EQ(Form->ItemPane->SectionLeft(TVXItemPane::colY), left + grown + 50);

    // Narrowed back, the name gives back exactly what it took.
    Form->resize(Form->width() - 300, Form->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(items->sectionSize(TVXItemPane::colName), name);
}

TEST_F(ItemPane, ColumnAtOnBoundariesAndAfterResize) {
    const auto check = [this] {
        EXPECT_EQ(Pane->ColumnAt(-5), 0);
        for (int s = 0; s < P::ColumnCount; ++s) {
            SCOPED_TRACE(s);
            // The boundary pixel belongs to the left section.
            EXPECT_EQ(Pane->ColumnAt(Pane->SectionLeft(s) + 1), s);
            EXPECT_EQ(Pane->ColumnAt(Pane->SectionRight(s)), s);
            EXPECT_EQ(Pane->ColumnAt(Pane->SectionRight(s) + 1), s + 1);
        }
    };
    check();
    EXPECT_EQ(Pane->ColumnAt(40), P::colId);
    EXPECT_EQ(Pane->ColumnAt(41), P::colName);

    Form->HeaderItems->resizeSection(P::colId, 70);
    EXPECT_EQ(Pane->SectionLeft(P::colName), 70);
    check();
    EXPECT_EQ(Pane->ColumnAt(63), P::colId);
    // Clicks follow: the old box position is now in the ID column, the new one toggles.
    Click(1, P::colId, 63);
    EXPECT_FALSE(Item(1)->Visible);
    Click(1, P::colName, 23);
    EXPECT_TRUE(Item(1)->Visible);
    // The row is repainted at the new place: the box outline starts at left + 3 + 12 - 7.
    EXPECT_EQ(Row(1).pixel(70 + 8, 9), qRgb(0, 0, 255));
}

TEST_F(ItemPane, BoxTogglesAtTheBoxEdges) {
    struct TCase {
        int Section, Dx;
        Qt::MouseButton Button;
        bool Visible, Trans; // which field toggles
    };
    const TCase cases[] = {
        {P::colName, 23, Qt::LeftButton, true, false},
        {P::colName, 1, Qt::LeftButton, true, false},
        {P::colName, 24, Qt::LeftButton, false, false}, // on the icon
        {P::colName, 10, Qt::RightButton, false, false},
        {P::colTrans, 23, Qt::LeftButton, false, true},
        {P::colTrans, 24, Qt::LeftButton, false, false}, // on the swatch
        {P::colTrans, 10, Qt::MiddleButton, false, false},
        {P::colX, 10, Qt::LeftButton, false, false},
        {P::colId, 5, Qt::LeftButton, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("section " + std::to_string(c.Section) + " +" + std::to_string(c.Dx));
        TVXItem* item = Item(1);
        const bool visible = item->Visible, trans = item->Trans;
        Form->Session.WaitForPictures(); // a picture the case before showed comes in first
        Form->PreviewState.ComposeDrawList();
        Form->PreviewState.ViewPainted();
        Click(1, c.Section, c.Dx, c.Button);
        EXPECT_EQ(item->Visible, visible != c.Visible);
        EXPECT_EQ(item->Trans, trans != c.Trans);
        EXPECT_EQ(Form->PreviewState.DrawListDirty(), c.Visible || c.Trans);
        EXPECT_FALSE(Form->PreviewState.ViewDirty());
    }
}

TEST_F(ItemPane, VisibilityBoxLoadsAndFreesThePicture) {
    TVXItem* item = Item(2);
    Click(2, P::colName, 12);
    EXPECT_TRUE(item->Visible);
    Form->Session.WaitForPictures(); // read on a worker
    EXPECT_TRUE(item->Loaded);
    EXPECT_FALSE(item->Picture.IsEmpty());
    EXPECT_EQ(item->Width, 5);
    Click(2, P::colName, 12);
    EXPECT_FALSE(item->Visible);
    EXPECT_TRUE(item->Picture.IsEmpty());
    EXPECT_TRUE(item->Loaded); // hiding keeps the load state
}

TEST_F(ItemPane, ExtendedSelectionAndOnlyTheClickedRowToggles) {
    Click(0, P::colMemo1, 10);
    Click(2, P::colMemo1, 10, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(List->SelectedRows(), (std::vector<int>{0, 2}));
    Click(3, P::colName, 12, Qt::LeftButton, Qt::ControlModifier); // box of a third row
    EXPECT_EQ(List->SelectedRows(), (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(Item(0)->Visible);
    EXPECT_FALSE(Item(2)->Visible);
    EXPECT_TRUE(Item(3)->Visible); // its file is gone: visible without a picture
    EXPECT_FALSE(Item(3)->Loaded);
    EXPECT_EQ(List->ItemIndex(), 3);

    Click(1, P::colMemo1, 10, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(List->SelectedRows(), (std::vector<int>{1, 2, 3}));
    Click(2, P::colMemo1, 10);
    EXPECT_EQ(List->SelectedRows(), std::vector<int>{2});
    Click(0, P::colMemo1, 10, Qt::LeftButton, Qt::ControlModifier);
    QTest::keyClick(List->viewport(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(List->SelectedRows(), (std::vector<int>{0, 1}));
    Click(3, P::colMemo1, 10, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(List->SelectedRows(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ItemPane, RowColoursShowMissingFilesAndUnloadedPictures) {
    const QPalette& pal = List->palette();
    const QColor silver(192, 192, 192), grey(128, 128, 128), window = pal.color(QPalette::Base);
    struct TCase {
        int Row;
        QColor Background, Text, Outline, Fill; // of the load-state square
    };
    const TCase cases[] = {
        {0, window, pal.color(QPalette::Text), QColor(0, 128, 0), QColor(0, 255, 0)},
        {1, silver, pal.color(QPalette::Text), QColor(128, 128, 0), QColor(255, 255, 0)},
        {3, silver, grey, QColor(128, 128, 0), QColor(255, 255, 0)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Row);
        const QImage row = Row(c.Row);
        EXPECT_EQ(row.pixel(Pane->SectionLeft(P::colSpare) + 5, 3), c.Background.rgb());
        // The square: 8 x 8 from (left + 5, top + 5).
        EXPECT_EQ(row.pixel(5, 5), c.Outline.rgb());
        EXPECT_EQ(row.pixel(12, 12), c.Outline.rgb());
        EXPECT_EQ(row.pixel(8, 8), c.Fill.rgb());
        EXPECT_EQ(row.pixel(13, 8), c.Background.rgb());
        // The darkest pixel of the file name is the text colour.
        int darkest = 255;
        QRgb darkestPixel = 0;
        for (int y = 0; y < row.height(); ++y)
            for (int x = Pane->SectionLeft(P::colName) + 47; x < Pane->SectionRight(P::colName) - 3;
                 ++x)
                if (qGray(row.pixel(x, y)) < darkest) {
                    darkest = qGray(row.pixel(x, y));
                    darkestPixel = row.pixel(x, y);
                }
        EXPECT_EQ(darkestPixel, c.Text.rgb());
    }
    List->SetSelected(1, true);
    EXPECT_EQ(Row(1).pixel(Pane->SectionLeft(P::colSpare) + 5, 3),
              pal.color(QPalette::Highlight).rgb());
}

TEST_F(ItemPane, RowCellsAndIconsKeptByThePane) {
    Item(0)->Trans = false;
    Item(0)->TrColor = 0x02FF8000; // blue-ish, with the bitmap flag
    Item(0)->SetTrans(true);
    const QImage row = Row(0);
    const int trans = Pane->SectionLeft(P::colTrans);
    // Transparency box centred at left + 3 + 10; swatch from left + 29 with a grey outline.
    EXPECT_EQ(row.pixel(trans + 6, 9), qRgb(0, 0, 255));
    EXPECT_EQ(row.pixel(trans + 29, 9), qRgb(128, 128, 128));
    EXPECT_EQ(row.pixel(trans + 35, 9), qRgb(0, 0x80, 0xFF));
    EXPECT_EQ(row.pixel(Pane->SectionRight(P::colTrans) - 6, 9), qRgb(128, 128, 128));

    // Icons are asked for once per file and then kept by the pane; a file that is gone gives none
    // here.
    const QIcon icon = Pane->FileIcon(Item(0)->Path);
    ASSERT_FALSE(icon.isNull());
    Row(0);
    EXPECT_EQ(Pane->FileIcon(Item(0)->Path).cacheKey(), icon.cacheKey());
    Row(3);
    EXPECT_TRUE(Pane->FileIcon(Item(3)->Path).isNull());
}

TEST_F(ItemPane, DoubleClickOpensTheCommandOfTheColumn) {
    struct TCase {
        int Section, Dx;
        QString Command;
    };
    const TCase cases[] = {
        {P::colId, 10, ""},
        {P::colName, 60, ""},
        {P::colType, 10, ""},
        {P::colX, 10, "Act_item_InputX"},
        {P::colY, 1, "Act_item_InputY"},
        {P::colTrans, 10, ""}, // the box
        {P::colTrans, 23, ""},
        {P::colTrans, 24, "Act_item_TransColor"},
        {P::colMemo1, 10, "Act_item_InputMemo1"},
        {P::colMemo2, 10, "Act_item_InputMemo2"},
        {P::colMemo3, 10, "Act_item_InputMemo3"},
        {P::colSpare, 5, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("section " + std::to_string(c.Section) + " +" + std::to_string(c.Dx));
        EXPECT_EQ(Pane->ColumnCommand(Pane->SectionLeft(c.Section) + c.Dx), c.Command);
    }

    // Without a current frame nothing is opened and no box toggles.
    Form->Session.SelectFrame(nullptr);
    QTest::mouseDClick(List->viewport(), Qt::LeftButton, {},
                       QPoint(Pane->SectionLeft(P::colX) + 5, 5));
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {},
                      QPoint(Pane->SectionLeft(P::colName) + 10, 5));
    EXPECT_TRUE(Prompts.Log.isEmpty());
    EXPECT_FALSE(Form->PreviewState.DrawListDirty());
}

TEST_F(ItemPane, ASingleSelectedRowIsShownInTheImageView) {
    Form->CreateSideWindows();
    const TFormImageView& view = *Form->FormImageView;
    const QString text = MakeTestFile(Dir.path(), "d.txt"); // not a picture extension
    ASSERT_EQ(AddPictureItem(Frame, text), 4);
    Form->Session.RefreshItemList();
    struct TCase {
        int Row;
        Qt::KeyboardModifiers Mods;
        QString Shown; // the image view's path afterwards
    };
    const TCase cases[] = {
        {1, {}, Item(1)->Path},
        {2, Qt::ControlModifier, Item(1)->Path}, // two rows selected: nothing new
        {2, {}, Item(2)->Path},
        {4, {}, Item(2)->Path}, // not a picture: left alone
        {3, {}, ""},            // the file is gone: the view empties
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Row);
        Click(c.Row, P::colMemo1, 10, Qt::LeftButton, c.Mods);
        EXPECT_EQ(view.PicPath, c.Shown);
    }
}

TEST_F(ItemPane, AnotherCurrentFrameStartsWithoutSelection) {
    TVXList* other = AddFrame(); // current now
    AddItem(other, "/x.png");
    AddItem(other, "/y.png");
    Form->Session.RefreshItemList();
    List->SetSelected(1, true);
    List->SetItemIndex(1);
    Form->Session.SelectFrame(other); // the same frame keeps its marks
    EXPECT_EQ(List->SelectedRows(), std::vector<int>{1});
    Form->Session.SelectFrame(Frame);
    EXPECT_EQ(List->SelCount(), 0);
    EXPECT_EQ(List->ItemIndex(), -1);
    EXPECT_TRUE(Form->NoItemSelected());
    EXPECT_EQ(List->Count(), 4);
}

} // namespace
