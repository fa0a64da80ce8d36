#pragma once
// The main window's layout file: sections "Form", "PanelFrame", "ListItems", "PanelInfo",
// "HeadFrame", "HeadItem" and "Show", read over the INI layer and written whole in that order.
#include <QList>
#include <QString>

#include <optional>

class TVXIniFile;

struct TVXHeaderWidth {
    QString Text; // the header section's text, the key in the file (may be empty)
    int Width = 0;

    friend bool operator==(const TVXHeaderWidth& a, const TVXHeaderWidth& b) {
        return a.Text == b.Text && a.Width == b.Width;
    }
};

// The widest grid the layout takes.
inline constexpr int VXGridMax = 4096;

struct TVXLayoutData {
    bool Maximized = false;
    // The window's normal (restored) rectangle, as plain numbers: values from a file may lie
    // anywhere in the 32-bit range.
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int PanelFrameWidth = 0;
    int ListItemsHeight = 0;
    int PanelInfoHeight = 0;
    QList<TVXHeaderWidth> HeadFrame; // in section order
    QList<TVXHeaderWidth> HeadItem;
    bool ShowFrameList = true;
    bool ShowItemList = true;
    bool ShowInfoList = true;
    // Megabytes that decoded pictures may take; 0 leaves the default share of the memory.
    int PictureMemoryMB = 0;
    // Section "View": set only once the user changed them, or when the file had them, so that the
    // file of a user who never did stays as it was.
    std::optional<bool> ShowStatusBar; // default shown
    std::optional<bool> Snap;          // snapping while dragging; default off
    std::optional<int> GridSize;       // pixels between grid lines, 0 for none; default none

    friend bool operator==(const TVXLayoutData& a, const TVXLayoutData& b) {
        return a.Maximized == b.Maximized && a.Left == b.Left && a.Top == b.Top &&
               a.Width == b.Width && a.Height == b.Height &&
               a.PanelFrameWidth == b.PanelFrameWidth && a.ListItemsHeight == b.ListItemsHeight &&
               a.PanelInfoHeight == b.PanelInfoHeight && a.HeadFrame == b.HeadFrame &&
               a.HeadItem == b.HeadItem && a.ShowFrameList == b.ShowFrameList &&
               a.ShowItemList == b.ShowItemList && a.ShowInfoList == b.ShowInfoList &&
               a.PictureMemoryMB == b.PictureMemoryMB && a.ShowStatusBar == b.ShowStatusBar &&
               a.Snap == b.Snap && a.GridSize == b.GridSize;
    }
};

// Reading goes over values that hold the current layout: a key that is missing or not a number
// leaves its value; header widths are looked up by the texts already in the lists.
void ReadLayoutIni(const TVXIniFile& ini, TVXLayoutData& layout);
// False, leaving the layout as it was, when the file is missing or cannot be read.
bool ReadLayoutFile(const QString& path, TVXLayoutData& layout);

// Every section and key in file order, nothing else.
void WriteLayoutIni(TVXIniFile& ini, const TVXLayoutData& layout);
// False when the file cannot be written; an existing file is then left as it was.
bool WriteLayoutFile(const QString& path, const TVXLayoutData& layout);
