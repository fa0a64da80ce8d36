#include "VXLayoutFile.h"

#include "FileUtilsW.h"
#include "VXIniFile.h"

#include <algorithm>
#include <limits>

namespace {

const QString SecForm = QStringLiteral("Form");
const QString SecPanelFrame = QStringLiteral("PanelFrame");
const QString SecListItems = QStringLiteral("ListItems");
const QString SecPanelInfo = QStringLiteral("PanelInfo");
const QString SecHeadFrame = QStringLiteral("HeadFrame");
const QString SecHeadItem = QStringLiteral("HeadItem");
const QString SecShow = QStringLiteral("Show");
const QString SecMemory = QStringLiteral("Memory");
const QString KeyPictureMB = QStringLiteral("PictureMB");
const QString SecView = QStringLiteral("View");
const QString KeyStatusBar = QStringLiteral("StatusBar");
const QString KeySnap = QStringLiteral("Snap");
const QString KeyGrid = QStringLiteral("Grid");
const QString KeyWidth = QStringLiteral("Width");
const QString KeyHeight = QStringLiteral("Height");

// A true/false value is an integer that is not 0.
bool ReadSwitch(const TVXIniFile& ini, const QString& key, bool def) {
    // The default goes in as 1 or 0, so a missing key gives the default back through the same
    // test; 2 or -1 in the file also reads as true.
    return ini.ReadInteger(SecShow, key, def ? 1 : 0) != 0;
}

// A key of "View" that the file holds as a number; none when it is missing or no number.
std::optional<int> ReadOptional(const TVXIniFile& ini, const QString& key) {
    int value = 0;
    if (!ini.ValueExists(SecView, key) ||
        !TryParseIniInt32(ini.ReadString(SecView, key, {}), value))
        return std::nullopt;
    return value;
}

void ReadViewSettings(const TVXIniFile& ini, TVXLayoutData& layout) {
    if (const auto v = ReadOptional(ini, KeyStatusBar)) layout.ShowStatusBar = *v != 0;
    if (const auto v = ReadOptional(ini, KeySnap)) layout.Snap = *v != 0;
    if (const auto v = ReadOptional(ini, KeyGrid)) layout.GridSize = std::clamp(*v, 0, VXGridMax);
}

} // namespace

void ReadLayoutIni(const TVXIniFile& ini, TVXLayoutData& layout) {
    layout.Left = ini.ReadInteger(SecForm, QStringLiteral("Left"), layout.Left);
    layout.Top = ini.ReadInteger(SecForm, QStringLiteral("Top"), layout.Top);
    layout.Width = ini.ReadInteger(SecForm, KeyWidth, layout.Width);
    layout.Height = ini.ReadInteger(SecForm, KeyHeight, layout.Height);
    layout.Maximized = ini.ReadInteger(SecForm, QStringLiteral("Maximized"), 0) != 0;
    layout.PanelFrameWidth = ini.ReadInteger(SecPanelFrame, KeyWidth, layout.PanelFrameWidth);
    layout.ListItemsHeight = ini.ReadInteger(SecListItems, KeyHeight, layout.ListItemsHeight);
    layout.PanelInfoHeight = ini.ReadInteger(SecPanelInfo, KeyHeight, layout.PanelInfoHeight);
    for (TVXHeaderWidth& h : layout.HeadFrame)
        h.Width = ini.ReadInteger(SecHeadFrame, h.Text, h.Width);
    for (TVXHeaderWidth& h : layout.HeadItem)
        h.Width = ini.ReadInteger(SecHeadItem, h.Text, h.Width);
    layout.ShowFrameList = ReadSwitch(ini, QStringLiteral("FrameList"), true);
    layout.ShowItemList = ReadSwitch(ini, QStringLiteral("ItemList"), true);
    layout.ShowInfoList = ReadSwitch(ini, QStringLiteral("InfoList"), true);
    // Set by hand; anything but a positive number leaves the default.
    layout.PictureMemoryMB = std::max(0, ini.ReadInteger(SecMemory, KeyPictureMB, 0));
    ReadViewSettings(ini, layout);
}

bool ReadLayoutFile(const QString& path, TVXLayoutData& layout) {
    if (!FileExistsW(path)) return false;
    TVXIniFile ini;
    if (!ini.LoadFromFile(path)) return false;
    ReadLayoutIni(ini, layout);
    return true;
}

void WriteLayoutIni(TVXIniFile& ini, const TVXLayoutData& layout) {
    ini.Clear();
    ini.WriteBool(SecForm, QStringLiteral("Maximized"), layout.Maximized);
    ini.WriteInteger(SecForm, QStringLiteral("Left"), layout.Left);
    ini.WriteInteger(SecForm, QStringLiteral("Top"), layout.Top);
    ini.WriteInteger(SecForm, KeyWidth, layout.Width);
    ini.WriteInteger(SecForm, KeyHeight, layout.Height);
    ini.WriteInteger(SecPanelFrame, KeyWidth, layout.PanelFrameWidth);
    ini.WriteInteger(SecListItems, KeyHeight, layout.ListItemsHeight);
    ini.WriteInteger(SecPanelInfo, KeyHeight, layout.PanelInfoHeight);
    for (const TVXHeaderWidth& h : layout.HeadFrame)
        ini.WriteInteger(SecHeadFrame, h.Text, h.Width);
    for (const TVXHeaderWidth& h : layout.HeadItem)
        ini.WriteInteger(SecHeadItem, h.Text, h.Width);
    ini.WriteBool(SecShow, QStringLiteral("FrameList"), layout.ShowFrameList);
    ini.WriteBool(SecShow, QStringLiteral("ItemList"), layout.ShowItemList);
    ini.WriteBool(SecShow, QStringLiteral("InfoList"), layout.ShowInfoList);
    // Written back only when set, so that the file stays as it was for everyone else.
    if (layout.PictureMemoryMB > 0)
        ini.WriteInteger(SecMemory, KeyPictureMB, layout.PictureMemoryMB);
    if (layout.ShowStatusBar) ini.WriteBool(SecView, KeyStatusBar, *layout.ShowStatusBar);
    if (layout.Snap) ini.WriteBool(SecView, KeySnap, *layout.Snap);
    if (layout.GridSize) ini.WriteInteger(SecView, KeyGrid, *layout.GridSize);
}

bool WriteLayoutFile(const QString& path, const TVXLayoutData& layout) {
    TVXIniFile ini;
    WriteLayoutIni(ini, layout);
    return ini.SaveToFile(path);
}
