// The window layout file: read while the window is created, written when it closes.
#include "VXMain.h"

#include "VXHeader.h"

#include "VXError.h"
#include "VXLayoutFile.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDataStream>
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

// The size a splitter keeps for one of its parts: what the part was given or last had, also
// while it is hidden (and then gets back when shown) and before the window is first laid out,
// when the splitter's current sizes mean nothing yet. Only the saved state tells it.
int KeptSize(const QSplitter* splitter, int index) {
    QDataStream stream(splitter->saveState());
    stream.setVersion(QDataStream::Qt_5_0);
    qint32 marker = 0, version = 0;
    QList<int> sizes;
    stream >> marker >> version >> sizes;
    return sizes.value(index);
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
    // A part shows its size only while it and the window are shown; else the kept one counts.
    const bool laidOut = form.isVisible();
    d.PanelFrameWidth = laidOut && !form.PanelFrame->isHidden() ? form.PanelFrameWidth()
                                                                : KeptSize(form.SplitterL, 0);
    d.ListItemsHeight = laidOut && !form.PanelItems->isHidden()
                            ? form.ListItemsHeight()
                            : std::max(KeptSize(form.SplitterR, 0) - VXHeaderHeight, 0);
    d.PanelInfoHeight = laidOut && !form.PanelInfo->isHidden() ? form.PanelInfoHeight()
                                                               : KeptSize(form.SplitterB, 1);
    d.HeadFrame = HeaderWidths(form.HeaderFrames);
    d.HeadItem = HeaderWidths(form.HeaderItems);
    d.ShowFrameList = form.Act_show_FrameList->isChecked();
    d.ShowItemList = form.Act_show_ItemList->isChecked();
    d.ShowInfoList = form.Act_show_InfoList->isChecked();
    return d;
}

} // namespace

void TFormMain::ReadLayout(const QString& path) {
    TVXLayoutData layout = LayoutOf(*this);
    if (!ReadLayoutFile(path, layout)) return;
    setGeometry(VXPlaceOnScreens(layout.Left, layout.Top, layout.Width, layout.Height));
    // Shown maximized; the rectangle just set is the one it is restored to.
    if (layout.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
    SetPanelFrameWidth(WidgetSize(layout.PanelFrameWidth));
    SetListItemsHeight(WidgetSize(layout.ListItemsHeight));
    SetPanelInfoHeight(WidgetSize(layout.PanelInfoHeight));
    SetHeaderWidths(HeaderFrames, layout.HeadFrame);
    SetHeaderWidths(HeaderItems, layout.HeadItem);
    // The switches' states are kept, so that closing writes them back as they were read. Hiding
    // the panels of unchecked switches belongs to the switches' own handlers.
    Act_show_FrameList->setChecked(layout.ShowFrameList);
    Act_show_ItemList->setChecked(layout.ShowItemList);
    Act_show_InfoList->setChecked(layout.ShowInfoList);
}

void TFormMain::WriteLayout(const QString& path) {
    if (WriteLayoutFile(path, LayoutOf(*this))) return;
    // The window is about to go, and the message list with it: the line goes to the error
    // output as well.
    const QString text = QStringLiteral("Cannot write the file %1").arg(path);
    qWarning().noquote() << text;
    throw EVXError(text);
}
