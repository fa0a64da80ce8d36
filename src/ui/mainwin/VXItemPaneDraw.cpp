// Painting the rows of the item list from the items of the current frame.
#include "VXItemPane.h"

#include "FileUtilsW.h"
#include "VXDrawUtils.h"
#include "VXListBox.h"
#include "VXPrompt.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>

namespace {

// Cell text: one line, vertically centred, clipped to the cell, no background.
void CellText(QPainter& canvas, const QRect& r, Qt::Alignment align, const QString& text) {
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

QRect TVXItemPane::CellRect(int section, const QRect& rowRect) const {
    const TVXEdges R = TVXEdges::Of(rowRect);
    return TVXEdges{SectionLeft(section) + 3, R.Top, SectionRight(section) - 3, R.Bottom}.ToRect();
}

TVXItemPane::TCellText TVXItemPane::CellTextOf(const TVXItem& item, int row, int column,
                                               const QRect& rowRect) const {
    TVXEdges cell = TVXEdges::Of(CellRect(column, rowRect));
    switch (column) {
    case colId:
        return {QString::number(row + 1), cell.ToRect(), Qt::AlignRight};
    case colName:
        // After the visibility box and the file's icon.
        cell.Left += BoxWidth + 20;
        return {item.FileName, cell.ToRect(), Qt::AlignLeft};
    case colType:
        return {ExtractFileExtW(item.FileName), cell.ToRect(), Qt::AlignHCenter};
    case colX:
        return {QString::number(item.PosX), cell.ToRect(), Qt::AlignRight};
    case colY:
        return {QString::number(item.PosY), cell.ToRect(), Qt::AlignRight};
    case colMemo1:
        return {item.Memo1, cell.ToRect(), Qt::AlignLeft};
    case colMemo2:
        return {item.Memo2, cell.ToRect(), Qt::AlignLeft};
    case colMemo3:
        return {item.Memo3, cell.ToRect(), Qt::AlignLeft};
    default:
        return {QString(), cell.ToRect(), Qt::AlignLeft};
    }
}

QString TVXItemPane::ListBoxItemsHint(int index, const QPoint& pos, QRect& area) const {
    const TVXItem* item = RowItem(index);
    const int column = ColumnAt(pos.x());
    if (!item || column >= ColumnCount) return {};
    const TCellText cell = CellTextOf(*item, index, column, area);
    // The list's right edge cuts the last columns shown.
    const int width = std::min(cell.Box.right(), area.right()) - cell.Box.left() + 1;
    area = QRect(SectionLeft(column), area.top(), SectionRight(column) - SectionLeft(column),
                 area.height())
               .intersected(area);
    return VXTextCut(ListBoxItems->font(), cell.Text, width) ? cell.Text : QString();
}

void TVXItemPane::ListBoxItemsDrawItem(QPainter& canvas, int index, const QRect& rect,
                                       TVXDrawItemState state) {
    const TVXItem* item = RowItem(index);
    if (!item) return;
    const TVXEdges R = TVXEdges::Of(rect);
    const auto cell = [&](int section) { return TVXEdges::Of(CellRect(section, rect)); };
    const auto text = [&](int section) {
        const TCellText c = CellTextOf(*item, index, section, rect);
        CellText(canvas, c.Box, c.Align, c.Text);
    };

    // A row that is not selected tells by its colours whether the file is still there (grey text
    // when it is gone) and whether its picture has loaded (silver ground until it has).
    const QPalette& pal = ListBoxItems->palette();
    QColor background, ink;
    if (state.Selected) {
        background = pal.color(QPalette::Highlight);
        ink = pal.color(QPalette::HighlightedText);
    } else {
        ink = FileExistsW(item->Path) ? pal.color(QPalette::Text) : QColor(128, 128, 128);
        background = item->Loaded ? pal.color(QPalette::Base) : QColor(192, 192, 192);
    }
    canvas.fillRect(rect, background);
    canvas.setPen(ink);

    // The row number, with the load state as a small square at the left: lime once the picture
    // has loaded, yellow before.
    const TVXEdges id = cell(colId);
    text(colId);
    const TVXEdges square{id.Left + 2, id.Top + 5, id.Left + 12 - 2, id.Bottom - 5};
    if (item->Loaded)
        VXRectangle(canvas, square, QColor(0, 128, 0), QColor(0, 255, 0));
    else
        VXRectangle(canvas, square, QColor(128, 128, 0), QColor(255, 255, 0));

    // The visibility box, then the file's icon and its name.
    const TVXEdges name = cell(colName);
    DrawCheckBox(canvas, {name.Left, name.Top, name.Left + BoxWidth, name.Bottom}, item->Visible);
    const QIcon icon = FileIcon(item->Path);
    if (!icon.isNull() && name.Right > name.Left + BoxWidth) {
        // Clipped to the cell, like the text after it.
        canvas.save();
        canvas.setClipRect(name.ToRect());
        icon.paint(&canvas, QRect(name.Left + BoxWidth, R.Top + 1, 16, 16));
        canvas.restore();
    }
    text(colName);

    // The focus mark goes round the whole row, under the cells that follow.
    if (state.Focused) VXDrawFocusRect(canvas, rect, ink);

    for (int section : {colType, colX, colY})
        text(section);

    // The transparency box and a swatch of the transparent colour, which shows the colour even
    // when the box is clear.
    const TVXEdges trans = cell(colTrans);
    DrawCheckBox(canvas, {trans.Left, trans.Top, trans.Left + 20, trans.Bottom}, item->Trans);
    VXRectangle(canvas,
                {trans.Left + BoxWidth + 2, trans.Top + 2, trans.Right - 2, trans.Bottom - 2},
                QColor(128, 128, 128), VXColorToQColor(item->TrColor));

    for (int section : {colMemo1, colMemo2, colMemo3})
        text(section);
}
