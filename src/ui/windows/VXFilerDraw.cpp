// The file browser's handlers: drawing the selectors and the two lists, the preview, adding
// files, sorting by header clicks and the file type filter.
#include "VXFiler.h"

#include "FileUtilsW.h"
#include "VXConst.h"
#include "VXDrawUtils.h"
#include "VXError.h"
#include "VXFileDlgText.h"
#include "VXFileNames.h"
#include "VXImageView.h"
#include "VXListBox.h"
#include "VXOwnerCombo.h"
#include "VXPicFormats.h"
#include "VXPicture.h"

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>

namespace {

// Side of a row's icon in pixels. Text beside an icon starts 18 pixels in, which leaves a gap of
// 2.
constexpr int IconSize = 16;
constexpr int CellInset = 3;
// Joined in DrawRowText with the caller's horizontal alignment. A line break inside a name counts
// as a space, so a row keeps to one line.
constexpr int TextFlags = Qt::AlignVCenter | Qt::TextSingleLine;

// Fills a row in the highlight or the window colours and leaves the pen in the matching text
// colour.
void FillRow(QPainter& canvas, const QRect& rect, const QPalette& palette, bool selected) {
    canvas.fillRect(rect, selected ? palette.highlight() : palette.base());
    canvas.setPen(selected ? palette.highlightedText().color() : palette.text().color());
}

// Draws in the pen that is current, so the caller has to set the row's colours first, usually
// through FillRow.
void DrawRowText(QPainter& canvas, const QRect& rect, Qt::Alignment align, const QString& text) {
    canvas.drawText(rect, int(align) | TextFlags, text); // clipped to the rectangle
}

} // namespace

// ---------------------------------------------------------------------------- selectors

void TFormFileBrowser::ComboDrivesDrawItem(QPainter& canvas, int index, const QRect& rect,
                                           TVXComboDrawState state) {
    // Painted before the index is checked, so a row without a drive still gets its background.
    FillRow(canvas, rect, ComboDrives->palette(), state.Selected);
    if (index >= 0 && index < int(Drives.size())) {
        const TFDDriveItem& drive = Drives[size_t(index)];
        drive.Icon.paint(&canvas, QRect(rect.topLeft(), QSize(IconSize, IconSize)));
        DrawRowText(canvas, rect.adjusted(18, 0, 0, 0), Qt::AlignLeft, drive.DisplayName);
    }
    if (state.Focused) VXDrawFocusRect(canvas, rect, canvas.pen().color());
}

void TFormFileBrowser::ComboDrivesSelect() {
    SetDir(ComboDrives->currentText());
}

void TFormFileBrowser::ComboDirPathChange() {
    SetDir(ComboDirPath->currentText());
}

void TFormFileBrowser::ComboDirPathDrawItem(QPainter& canvas, int index, const QRect& rect,
                                            TVXComboDrawState state) {
    FillRow(canvas, rect, ComboDirPath->palette(), state.Selected);
    // The closed field shows the current text, which need not be one of the rows; a row of the
    // open list shows its own text.
    const QString text =
        state.ComboEdit ? ComboDirPath->currentText() : ComboDirPath->itemText(index);
    DrawRowText(canvas, rect, Qt::AlignLeft, text);
    if (state.Focused) VXDrawFocusRect(canvas, rect, canvas.pen().color());
}

// ---------------------------------------------------------------------------- folder list

void TFormFileBrowser::ListBoxDirDrawItem(QPainter& canvas, int index, const QRect& rect,
                                          TVXDrawItemState state) {
    FillRow(canvas, rect, ListBoxDir->palette(), state.Selected);
    if (index >= DirItems.Count()) return;
    const int level = DirItems.LevelOf(index);
    const QString& path = DirItems.Items(index)->Path;
    // An exact string comparison: CurDir and the row's path must agree in letter case and trailing
    // separator, or the open folder is not marked.
    const bool current = path == CurDir;
    QFont font = ListBoxDir->font();
    font.setBold(current);
    font.setUnderline(current);
    canvas.setFont(font);
    QRect text = rect;
    // Each level indents by 8 pixels, and 18 are kept for the icon. At level 2 the text starts 34
    // pixels from the row's left edge and the icon 16.
    text.setLeft(rect.left() + 8 * level + 18);
    (current ? FOpenFolderIcon : FFolderIcon)
        .paint(&canvas, QRect(text.left() - 18, rect.top(), IconSize, IconSize));
    // The trailing separator goes first, because the part after it would be an empty name.
    QString name = ExtractFileNameW(ExcludeTrailingPathDelimiterW(path));
    if (name.isEmpty()) name = path; // a root
    DrawRowText(canvas, text, Qt::AlignLeft, VXDisplayName(name));
    if (state.Focused) VXDrawFocusRect(canvas, rect, canvas.pen().color());
}

void TFormFileBrowser::ListBoxDirDblClick() {
    if (ListBoxDir->ItemIndex() >= 0 && DirItems.Count() > 0) OpenDirRow(ListBoxDir->ItemIndex());
}

// Backspace also needs a current row, as the check for one comes before the keys are told apart.
void TFormFileBrowser::ListBoxDirKeyUp(int key) {
    if (ListBoxDir->ItemIndex() < 0 || DirItems.Count() == 0) return;
    if (key == Qt::Key_Backspace)
        GoUp();
    else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
        OpenDirRow(ListBoxDir->ItemIndex());
}

// ---------------------------------------------------------------------------- file list

const QIcon& TFormFileBrowser::FileIcon(const TFDFileItem& item) {
    // One icon serves every file of an extension: the first such file drawn is looked up and the
    // rest reuse its icon. The returned reference points into the hash and a later insertion may
    // invalidate it, so callers should copy the icon at once.
    auto it = FFileIcons.find(item.Ext);
    if (it == FFileIcons.end()) {
        ++FFileIconLookups;
        it = FFileIcons.insert(item.Ext, FIconProvider.icon(QFileInfo(CurDir + item.FileName)));
    }
    return *it;
}

void TFormFileBrowser::ListBoxFilesDrawItem(QPainter& canvas, int index, const QRect& rect,
                                            TVXDrawItemState state) {
    if (index >= FileItems.Count()) return;
    // Not const, because the icon found below is stored in the item for later repaints.
    TFDFileItem& item = *FileItems.Items(index);
    // A file deleted since the listing turns grey at the next repaint.
    if (state.Selected || FileExistsW(CurDir + item.FileName)) {
        FillRow(canvas, rect, ListBoxFiles->palette(), state.Selected);
    } else {
        canvas.fillRect(rect, QColor(248, 248, 248));
        canvas.setPen(QColor(128, 128, 128));
    }
    // The cell of header section k in this row, taken from the header at each draw so that the
    // columns follow its widths. A section at 100 that is 80 wide gives a cell from 103, 74 wide.
    const auto column = [&](int k) {
        const int left = HeaderFiles->sectionViewportPosition(k);
        return QRect(left + CellInset, rect.top(), HeaderFiles->sectionSize(k) - 2 * CellInset,
                     rect.height());
    };
    const QRect name = column(0);
    if (item.Icon.isNull()) item.Icon = FileIcon(item);
    item.Icon.paint(&canvas, QRect(name.left(), rect.top() + 1, IconSize, IconSize));
    DrawRowText(canvas, name.adjusted(18, 0, 0, 0), Qt::AlignLeft, VXDisplayName(item.FileName));
    if (state.Focused) VXDrawFocusRect(canvas, rect, canvas.pen().color());
    DrawRowText(canvas, column(1), Qt::AlignHCenter, item.Ext);
    DrawRowText(canvas, column(2), Qt::AlignRight, SizeText(item.Size));
    DrawRowText(canvas, column(3), Qt::AlignLeft, FileDateText(item.Time));
}

// Previews a picture only when exactly one row is selected; any other selection, or a file of
// another type, empties the preview.
void TFormFileBrowser::ListBoxFilesClick() {
    const int focused = ListBoxFiles->ItemIndex();
    if (focused >= 0 && focused < FileItems.Count() && ListBoxFiles->SelCount() == 1) {
        const QString& name = FileItems.Items(focused)->FileName;
        const QString path = CurDir + name;
        if (IsPictureExt(ExtractFileExtW(path).toLower())) {
            // Already shown, so a repeated click does not load the file again.
            if (path == PreviewPath) return;
            TVXPicture picture;
            // The picture shown before stays, so that another click tries again.
            if (!picture.LoadFromFile(path)) {
                if (FHost.AddError) FHost.AddError(TVXPicture::LoadError(path));
                return;
            }
            ImagePreview->SetPicture(picture);
            // Set only after a successful load, so it names the picture on display.
            PreviewPath = path;
            LabelPicInfo->setText(QStringLiteral("%1\n%2 \u00D7 %3")
                                      .arg(VXDisplayName(name))
                                      .arg(picture.Width())
                                      .arg(picture.Height()));
            return;
        }
    }
    // Forgetting the path matters as well: otherwise a click back on the same picture would return
    // early and leave the preview empty.
    ImagePreview->Clear();
    LabelPicInfo->clear();
    PreviewPath.clear();
}

void TFormFileBrowser::ListBoxFilesDblClick() {
    QStringList paths;
    for (int row : ListBoxFiles->SelectedRows()) {
        if (row >= FileItems.Count()) continue;
        const QString path = CurDir + FileItems.Items(row)->FileName;
        // A name the system's encoding cannot represent: a project, whose paths are text,
        // cannot hold it.
        if (VXHasEscapedBytes(path)) {
            if (FHost.AddError) FHost.AddError(VXNameNotTextError(path));
            continue;
        }
        paths << path;
    }
    // One call for the whole selection, since the host refreshes its item list once per call. The
    // list is empty when every row was skipped.
    if (FHost.AddFiles) FHost.AddFiles(paths);
}

// SortCode is twice the section, plus 1 for descending. For section 2 the codes are 4 and 5, and 9
// minus the one swaps them; a click on section 0 then gives 0.
void TFormFileBrowser::HeaderFilesSectionClick(int section) {
    // The same column again flips the direction; another column starts ascending.
    SortCode = (SortCode == 2 * section || SortCode == 2 * section + 1) ? 4 * section + 1 - SortCode
                                                                        : 2 * section;
    // Held back so that no row is painted while the items are being reordered.
    ListBoxFiles->setUpdatesEnabled(false);
    SortFiles(SortCode);
    ListBoxFiles->setUpdatesEnabled(true);
}

// The entry's tooltip carries the file mask, so changing that text changes the filter. The mask
// must be set before the list is refreshed.
void TFormFileBrowser::pop_ftype_AllClick(QAction* entry) {
    FileMask = entry->toolTip();
    RefreshFileList();
}
