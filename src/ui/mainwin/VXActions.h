#pragma once
// The command list of the main window: 41 named commands, each a QAction whose objectName is the
// command's name, with the property "category", a caption that is also its hint, a default
// shortcut and, for tool bar commands, a glyph. Enabling tests run when the program goes idle.
#include "VXShortcutKeys.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QAction;

// X(category, name, caption, default shortcut, glyph index or -1), in command list order.
#define VX_COMMANDS(X)                                                                             \
    X(show, FrameList, "フレームリスト", 0, -1)                                                    \
    X(show, ItemList, "アイテムリスト", 0, -1)                                                     \
    X(show, InfoList, "メッセージリスト", 0, -1)                                                   \
    X(tool, FileBrowser, "FileBrowser", 0, -1)                                                     \
    X(file, New, "新規作成", 0, 0)                                                                 \
    X(file, Open, "開く", 0, 1)                                                                    \
    X(file, Save, "上書保存", 0, 2)                                                                \
    X(file, SaveAs, "名前を付けて保存", 0, 3)                                                      \
    X(file, Exit, "終了", 0, -1)                                                                   \
    X(help, About, "バージョン情報", 0, -1)                                                        \
    X(frame, Add, "フレーム追加", 0, 4)                                                            \
    X(frame, Delete, "フレーム削除", 0, 5)                                                         \
    X(item, Add, "アイテム追加", 0, 8)                                                             \
    X(item, Delete, "アイテム削除", 0, 9)                                                          \
    X(item, Cut, "アイテム切り取り", 0, 10)                                                        \
    X(item, Copy, "アイテムコピー", 0, 11)                                                         \
    X(item, Paste, "アイテム貼り付け", 0, 12)                                                      \
    X(item, MoveUp, "背面へ", 0, 13)                                                               \
    X(item, MoveDown, "前面へ", 0, 14)                                                             \
    X(frame, MoveUp, "上へ", 0x4055, 6)                                                            \
    X(frame, MoveDown, "下へ", 0x404A, 7)                                                          \
    X(frame, Rename, "名前の変更", 0, -1)                                                          \
    X(item, PosL, "左へ移動", 0x4025, 17)                                                          \
    X(item, PosR, "右へ移動", 0x4027, 18)                                                          \
    X(item, PosU, "上へ移動", 0x4026, 19)                                                          \
    X(item, PosD, "下へ移動", 0x4028, 20)                                                          \
    X(item, InputX, "X入力", 0, 15)                                                                \
    X(item, InputY, "Y入力", 0, 16)                                                                \
    X(item, VisibleOn, "表示 - ON", 0, -1)                                                         \
    X(item, VisibleOff, "表示 - OFF", 0, -1)                                                       \
    X(item, TransOn, "透過 - ON", 0, -1)                                                           \
    X(item, TransOff, "透過 - OFF", 0, -1)                                                         \
    X(item, TransColor, "透過色", 0, -1)                                                           \
    X(item, InputMemo1, "Memo1入力", 0, -1)                                                        \
    X(item, InputMemo2, "Memo2入力", 0, -1)                                                        \
    X(item, InputMemo3, "Memo3入力", 0, -1)                                                        \
    X(find, FindItem, "アイテム検索", 0x4046, -1)                                                  \
    X(find, FindFile, "ファイル検索", 0x6046, -1)                                                  \
    X(tool, CommandUp, "コマンドメニュー更新", 0, -1)                                              \
    X(tool, ShortcutUp, "Shortcut更新", 0, -1)                                                     \
    X(tool, ImageView, "ImageView", 0, -1)

struct TVXCommandDef {
    const char* Name; // "Act_" category "_" own name
    const char* Category;
    const char* Caption;  // UTF-8
    TVXShortCut ShortCut; // default
    int ImageIndex;       // glyph of the tool bars, -1 for none
};

// The table above as data, in command list order.
const std::vector<TVXCommandDef>& VXCommandDefs();

// Owns the command actions (as their parent) and their enabling tests.
class TVXActionList : public QObject {
    Q_OBJECT
public:
    explicit TVXActionList(QObject* parent = nullptr);

    int Count() const { return int(FActions.size()); }
    QAction* Actions(int index) const { return FActions.at(index); }
    const QList<QAction*>& List() const { return FActions; }
    // The command with that name, compared without regard to letter case; null when none.
    QAction* FindAction(const QString& name) const;

    // The enabling test of a command, evaluated by UpdateActions; commands without one are
    // always enabled.
    void SetUpdate(QAction* action, std::function<bool()> test);
    // Runs every enabling test and sets the commands' enabled states.
    void UpdateActions();

private:
    QList<QAction*> FActions;
    std::vector<std::function<bool()>> FUpdates; // by index of FActions
};
