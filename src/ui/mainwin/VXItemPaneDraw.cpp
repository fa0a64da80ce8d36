// Painting the rows of the item list from the items of the current frame.
#include "VXItemPane.h"

#include "FileUtilsW.h"
#include "VXDrawUtils.h"
#include "VXListBox.h"
#include "VXPrompt.h"

#include <QFileInfo>
#include <QPainter>

namespace {

// Cell text: one line, vertically centred, clipped to the cell, no background.
void CellText(QPainter& canvas, const TVXEdges& cell, Qt::Alignment align, const QString& text) {
    const QRect r = cell.ToRect();
    if (r.width() <= 0 || text.isEmpty()) return;
    canvas.drawText(r, int(align | Qt::AlignVCenter | Qt::TextSingleLine), text);
}

} // namespace

QIcon TVXItemPane::FileIcon(const QString& path) {
    const auto it = FIcons.constFind(path);
    if (it != FIcons.constEnd()) return *it;
    // A file without an icon is asked about again at its next drawing.
    const QIcon icon = FIconProvider.icon(QFileInfo(path));
    if (!icon.isNull()) FIcons.insert(path, icon);
    return icon;
}

void TVXItemPane::ListBoxItemsDrawItem(QPainter& canvas, int index, const QRect& rect,
                                       TVXDrawItemState state) {
    const TVXItem* item = RowItem(index);
    if (!item) return;
    const TVXEdges R = TVXEdges::Of(rect);
    // The cell of a section: the row between the section's edges, 3 pixels in on each side.
    const auto cell = [&](int section) {
        return TVXEdges{SectionLeft(section) + 3, R.Top, SectionRight(section) - 3, R.Bottom};
    };

    // A row that is not selected tells by its colours whether the file is still there (grey text
    // when it is gone) and whether its picture has loaded (silver ground until it has).
    const QPalette& pal = ListBoxItems->palette();
    QColor background, text;
    if (state.Selected) {
        background = pal.color(QPalette::Highlight);
        text = pal.color(QPalette::HighlightedText);
    } else {
        text = FileExistsW(item->Path) ? pal.color(QPalette::Text) : QColor(128, 128, 128);
        background = item->Loaded ? pal.color(QPalette::Base) : QColor(192, 192, 192);
    }
    canvas.fillRect(rect, background);
    canvas.setPen(text);

    // The row number, with the load state as a small square at the left: lime once the picture
    // has loaded, yellow before.
    const TVXEdges id = cell(colId);
    CellText(canvas, id, Qt::AlignRight, QString::number(index + 1));
    const TVXEdges square{id.Left + 2, id.Top + 5, id.Left + 12 - 2, id.Bottom - 5};
    if (item->Loaded)
        VXRectangle(canvas, square, QColor(0, 128, 0), QColor(0, 255, 0));
    else
        VXRectangle(canvas, square, QColor(128, 128, 0), QColor(255, 255, 0));

    // The visibility box, then the file's icon and its name.
    TVXEdges name = cell(colName);
    DrawCheckBox(canvas, {name.Left, name.Top, name.Left + BoxWidth, name.Bottom}, item->Visible);
    const QIcon icon = FileIcon(item->Path);
    if (!icon.isNull() && name.Right > name.Left + BoxWidth) {
        // Clipped to the cell, like the text after it.
        canvas.save();
        canvas.setClipRect(name.ToRect());
        icon.paint(&canvas, QRect(name.Left + BoxWidth, R.Top + 1, 16, 16));
        canvas.restore();
    }
    name.Left += BoxWidth + 20;
    CellText(canvas, name, Qt::AlignLeft, item->FileName);

    // The focus mark goes round the whole row, under the cells that follow.
    if (state.Focused) VXDrawFocusRect(canvas, rect, text);

    CellText(canvas, cell(colType), Qt::AlignHCenter, ExtractFileExtW(item->FileName));
    CellText(canvas, cell(colX), Qt::AlignRight, QString::number(item->PosX));
    CellText(canvas, cell(colY), Qt::AlignRight, QString::number(item->PosY));

    // The transparency box and a swatch of the transparent colour, which shows the colour even
    // when the box is clear.
    const TVXEdges trans = cell(colTrans);
    DrawCheckBox(canvas, {trans.Left, trans.Top, trans.Left + 20, trans.Bottom}, item->Trans);
    VXRectangle(canvas,
                {trans.Left + BoxWidth + 2, trans.Top + 2, trans.Right - 2, trans.Bottom - 2},
                QColor(128, 128, 128), VXColorToQColor(item->TrColor));

    CellText(canvas, cell(colMemo1), Qt::AlignLeft, item->Memo1);
    CellText(canvas, cell(colMemo2), Qt::AlignLeft, item->Memo2);
    CellText(canvas, cell(colMemo3), Qt::AlignLeft, item->Memo3);
}
