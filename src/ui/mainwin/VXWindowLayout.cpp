// The window layout file: read while the window is created, written when it closes.
#include "VXMain.h"

#include "VXHeader.h"
#include "VXLayoutUtils.h"

#include "VXError.h"
#include "VXLayoutFile.h"
#include "VXPicBudget.h"
#include "VXSaturate.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDebug>
#include <QHeaderView>
#include <QSplitter>

#include <algorithm>

namespace {

QList<TVXHeaderWidth> HeaderWidths(const QHeaderView* header) {
    QList<TVXHeaderWidth> widths;
    for (int i = 0; i < header->count(); ++i)
        widths.append(
            {header->model()->headerData(i, Qt::Horizontal).toString(), header->sectionSize(i)});
    return widths;
}

// Stretching sections take what the others leave, so only the others take a stored width.
void SetHeaderWidths(QHeaderView* header, const QList<TVXHeaderWidth>& widths) {
    for (int i = 0; i < header->count() && i < widths.size(); ++i)
        if (header->sectionResizeMode(i) != QHeaderView::Stretch)
            header->resizeSection(i, std::clamp(widths[i].Width, 0, header->maximumSectionSize()));
}

// Sizes from a file are taken as they are, cut only to what a widget can have.
int WidgetSize(int value) {
    return std::clamp(value, 0, QWIDGETSIZE_MAX);
}

TVXLayoutData LayoutOf(const TFormMain& form) {
    TVXLayoutData d;
    d.Maximized = form.isMaximized();
    const QRect normal =
        form.isMaximized() || form.isFullScreen() ? form.normalGeometry() : form.geometry();
    d.Left = normal.left();
    d.Top = normal.top();
    d.Width = normal.width();
    d.Height = normal.height();
    // Hidden parts count with the size they keep for when they are shown again.
    d.PanelFrameWidth = form.PanelFrameWidth();
    d.ListItemsHeight = form.ListItemsHeight();
    d.PanelInfoHeight = form.PanelInfoHeight();
    d.HeadFrame = HeaderWidths(form.HeaderFrames);
    d.HeadItem = HeaderWidths(form.HeaderItems);
    d.ShowFrameList = form.Act_show_FrameList->isChecked();
    d.ShowItemList = form.Act_show_ItemList->isChecked();
    d.ShowInfoList = form.Act_show_InfoList->isChecked();
    d.PictureMemoryMB = VXSaturate32(VXChosenPictureBudget() >> 20);
    d.ShowStatusBar = form.StatusBarSetting;
    d.Snap = form.SnapSetting;
    d.GridSize = form.GridSetting;
    return d;
}

} // namespace

void TFormMain::ReadLayout(const QString& path) {
    TVXLayoutData layout = LayoutOf(*this);
    if (!ReadLayoutFile(path, layout)) return;
    // The rectangle is the window's inside; its title bar above it stays on the screen too, even
    // when the desktop draws it at another height than when the file was written.
    setGeometry(VXPlaceWindow(this, layout.Left, layout.Top, layout.Width, layout.Height));
    // Shown maximized; the rectangle just set is the one it is restored to.
    if (layout.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
    SetPanelFrameWidth(WidgetSize(layout.PanelFrameWidth));
    SetListItemsHeight(WidgetSize(layout.ListItemsHeight));
    SetPanelInfoHeight(WidgetSize(layout.PanelInfoHeight));
    SetHeaderWidths(HeaderFrames, layout.HeadFrame);
    SetHeaderWidths(HeaderItems, layout.HeadItem);
    // The switches' states are kept, so that closing writes them back as they were read; an
    // unchecked switch hides its panel through its own handler.
    Act_show_FrameList->setChecked(layout.ShowFrameList);
    if (!layout.ShowFrameList) Act_show_FrameListExecute();
    Act_show_ItemList->setChecked(layout.ShowItemList);
    if (!layout.ShowItemList) Act_show_ItemListExecute();
    Act_show_InfoList->setChecked(layout.ShowInfoList);
    if (!layout.ShowInfoList) Act_show_InfoListExecute();
    VXSetPictureBudget(qint64(layout.PictureMemoryMB) << 20);
    StatusBarSetting = layout.ShowStatusBar;
    SnapSetting = layout.Snap;
    GridSetting = layout.GridSize;
    ApplyViewSettings();
}

void TFormMain::ReadPictureBudget(const QString& path) {
    TVXLayoutData layout;
    if (ReadLayoutFile(path, layout)) VXSetPictureBudget(qint64(layout.PictureMemoryMB) << 20);
}

void TFormMain::WriteLayout(const QString& path) {
    if (WriteLayoutFile(path, LayoutOf(*this))) return;
    // The window is about to go, and the message list with it: the line goes to the error
    // output as well.
    const QString text = VXWriteError(path);
    qWarning().noquote() << text;
    throw EVXError(text);
}
