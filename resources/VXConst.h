#pragma once
// The program's string table: captions, prompts, confirmation texts, file names and filters.
// The texts without const are those vextal2-render may show: under a locale that is not Japanese
// it puts English ones in their place before anything else runs (VXEnglishTexts.h).
#include <QString>

// Program
inline const QString rsAppTitle = QStringLiteral("Vextal2");
inline const QString rsTitleSeparator = QStringLiteral(" - ");
// VX_VERSION comes from the build: the project VERSION in CMakeLists.txt.
inline const QString rsVersionLine = QStringLiteral(" ver" VX_VERSION);
inline const QString rsAboutCaption = QStringLiteral("バージョン情報");
inline const QString rsUnknownError = QStringLiteral("不明なエラーが発生しました。");

// Settings folder beside the executable and its files
inline const QString rsSettingDir = QStringLiteral("Setting");
inline const QString rsLayoutFile = QStringLiteral("Vextal2.ini");
inline const QString rsCommandsFile = QStringLiteral("Commands.ini");
inline const QString rsShortcutFile = QStringLiteral("Shortcut.ini");
inline const QString rsFindItemHistory = QStringLiteral("FindItemName.txt");
inline const QString rsFindFileHistory = QStringLiteral("FindFileName.txt");
inline const QString rsFindDirHistory = QStringLiteral("FindFileDir.txt");
inline const QString rsDirRecentFile = QStringLiteral("FileBrowse_DirRecent.txt");
inline const QString rsImageViewFile = QStringLiteral("ImageView.ini");
inline const QString rsShortcutSaved = QStringLiteral("を保存しました。");

// Project and file commands
inline const QString rsClearCaption = QStringLiteral("Clear確認");
inline const QString rsClearText = QStringLiteral("初期化しますか？");
inline const QString rsOverwriteCaption = QStringLiteral("上書保存確認");
inline const QString rsOverwriteText = QStringLiteral("上書保存しますか？");
inline const QString rsOpenTitle = QStringLiteral("ファイルを開く");
inline const QString rsSaveAsTitle = QStringLiteral("ファイルに名前を付けて保存");
inline const QString rsProjectExt = QStringLiteral("kvt");
inline const QString rsNewFileName = QStringLiteral("newfile.kvt");
inline const QString rsProjectFilter = QStringLiteral("VextalFile(*.kvt)|*.kvt|AllFiles(*.*)|*.*");

// Export of the composite
inline const QString rsExportMenu = QStringLiteral("画像として書き出し...");
inline const QString rsRecoverMenu = QStringLiteral("前回の編集を復元...");
// %1: how many copies, %2: the project of the newest.
inline const QString rsRecoveryFound = QStringLiteral(
    "保存されていない編集の復元用コピーがあります (%1件、最新: %2)。"
    "「ファイル」メニューの「前回の編集を復元...」で開けます。");
inline const QString rsExportTitle = QStringLiteral("画像として書き出し");
inline const QString rsExportExt = QStringLiteral("png");
inline const QString rsExportFilter =
    QStringLiteral("PNG(*.png)|*.png|JPEG(*.jpg;*.jpeg)|*.jpg;*.jpeg|AllFiles(*.*)|*.*");
inline const QString rsExported = QStringLiteral("を書き出しました。");

// Frames
inline const QString rsFrameDeleteCaption = QStringLiteral("Frame削除確認");
inline const QString rsFrameDeleteText = QStringLiteral("選択中のFrameを削除しますか？");
inline const QString rsFrameRenameCaption = QStringLiteral("フレーム名変更");
inline const QString rsFrameRenamePrompt = QStringLiteral("名前を入力してください");

// Items
inline const QString rsItemDeleteCaption = QStringLiteral("Item削除確認");
inline const QString rsItemDeleteText = QStringLiteral("選択中のItemを削除しますか？");
inline const QString rsItemXCaption = QStringLiteral("Item X 入力");
inline const QString rsItemXPrompt = QStringLiteral("X の値を入力してください");
inline const QString rsItemYCaption = QStringLiteral("Item Y 入力");
inline const QString rsItemYPrompt = QStringLiteral("Y の値を入力してください");
inline const QString rsMemoCaption = QStringLiteral("Memo 入力");
inline const QString rsMemoPrompt = QStringLiteral("MemoのTextを入力してください");

// Searches
inline const QString rsItemSearchTitle = QStringLiteral("[Item検索] ");
inline const QString rsFoundCount = QStringLiteral(" 件見つかりました");
inline const QString rsNotFound = QStringLiteral("  見つかりませんでした");
inline const QString rsFileSearchTitle = QStringLiteral("[File検索] ");
inline const QString rsFileSearchStopped = QStringLiteral("  Over1000!検索を中止しました");
inline const QString rsFileFoundSpacing = QStringLiteral("  "); // between the count and the time
inline const QString rsMilliseconds = QStringLiteral("ms");

// Menus and lists
inline const QString rsMenuFile = QStringLiteral("ファイル(&F)");
inline const QString rsMenuShow = QStringLiteral("表示(&S)");
inline const QString rsMenuTool = QStringLiteral("ツール(&T)");
inline const QString rsMenuHelp = QStringLiteral("ヘルプ(&H)");
inline const QString rsMenuCommand = QStringLiteral("コマンド");
inline const QString rsMenuShortcutSave = QStringLiteral("Shortcut.ini作成");
inline const QString rsMenuMsgClear = QStringLiteral("メッセージ消去");
inline const QString rsPopItemSub = QStringLiteral("アイテム");
inline const QString rsPopSettingSub = QStringLiteral("設定");
inline const QString rsPopFileNameSel = QStringLiteral("選択ファイル名一覧");
inline const QString rsPopFileNameAll = QStringLiteral("全ファイル名一覧");
inline const QString rsHeadFrames = QStringLiteral("Frames");
// Tool bar titles, as the tool bar area's context menu lists them
inline const QString rsToolBarFile = QStringLiteral("ファイル");
inline const QString rsToolBarFrame = QStringLiteral("フレーム");
inline const QString rsToolBarItem = QStringLiteral("アイテム");
inline const QString rsToolBarPic = QStringLiteral("位置");

// Side windows
inline const QString rsFileBrowserCaption = QStringLiteral("FileBrowser");
inline const QString rsFindCaption = QStringLiteral("検索");
inline const QString rsFindItemPage = QStringLiteral("アイテム検索");
inline const QString rsFindFilePage = QStringLiteral("ファイル名検索");
inline const QString rsFindTextLabel = QStringLiteral("検索文字列 : ");
inline const QString rsFindFrameAll = QStringLiteral("全てのフレーム");
inline const QString rsFindDirLabel = QStringLiteral("ディレクトリ : ");
inline const QString rsFindDirButton = QStringLiteral("参照");
inline const QString rsFindTypeLabel = QStringLiteral("ファイルの種類 : ");
inline const QString rsFindSubDirs = QStringLiteral("サブディレクトリを含める");
inline const QString rsFindDirPrompt = QStringLiteral("フォルダを選択してください");
inline const QString rsFindTypes[] = {
    QStringLiteral("全てのファイル(*.*)"), QStringLiteral("Bitmap(*.bmp)"),
    QStringLiteral("Jpeg(*.jpg)"),        QStringLiteral("Jpeg(*.jpeg)"),
    QStringLiteral("Gif(*.gif)"),         QStringLiteral("Png(*.png)")};
inline const QString rsImageViewCaption = QStringLiteral("ImageView");
inline const QString rsMemoWindowCaption = QStringLiteral("Memo");

// Error and warning lines. Each names its file first, directly followed by what failed, as the
// saved messages above do; a second sentence says why when that is known. Several texts fill in
// their numbered places in one go (arg with several strings), so that a path holding "%2" stays
// as it is.
inline QString rsReadError = QStringLiteral("%1を読み込めませんでした。");
inline QString rsWriteError = QStringLiteral("%1に書き込めませんでした。");
inline QString rsFolderReadError = QStringLiteral("%1の一覧を読み込めませんでした。");
inline QString rsMakeFolderError = QStringLiteral("%1を作成できませんでした。");
inline QString rsPictureLoadError = QStringLiteral("%1を画像として読み込めませんでした。");
inline const QString rsReadWarning = QStringLiteral("警告: %1を読み込めませんでした。");
// The file and the line of the first damaged byte.
// %1: the project file.
inline const QString rsProjectChangedOnDisk = QStringLiteral(
    "%1 がほかのプログラムで変更されました。保存するとその変更は上書きされます。");
// %1: the file.
inline QString rsNotAProjectWarning =
    QStringLiteral("%1 はプロジェクトファイルではないようです ([KVT] がありません)。");
inline QString rsDamagedTextWarning = QStringLiteral(
    "警告: %1の%2行目にUTF-8として読めないバイトがあります。その部分は\uFFFDで表示します。");
// The file, the first line, how many values and their longest length in characters.
inline QString rsValueCutWarning =
    QStringLiteral("警告: %1: %4文字を超える値を%3個切り詰めました (最初は%2行目)。");
// The project, the item's section ("Item_3") and its "Frame" value.
inline QString rsItemFrameError =
    QStringLiteral("%1の[%2]を読み込めませんでした。Frame=%3のフレームがありません。");
// Added to the first line of a fault that more items share: how many others.
inline QString rsMoreOfTheSame = QStringLiteral("ほか%1件も同じ理由で読み込めませんでした。");
inline const QString rsFileSearchError = QStringLiteral("%1のファイル検索を開始できませんでした。");
// A command menu entry that neither started nor opened: its caption, then why (the program that
// did not start and the text the desktop did not open, or that text alone).
inline const QString rsCommandError = QStringLiteral("コマンド「%1」を実行できませんでした。");
inline const QString rsCommandNoStart =
    QStringLiteral("%1を起動できず、「%2」も開けませんでした。");
inline const QString rsCommandNoOpen = QStringLiteral("「%1」を開けませんでした。");
// The command file, the sections left out of the menu, the most entries it shows.
inline const QString rsCommandsLeftOut =
    QStringLiteral("警告: %1の%2個のセクションはメニューに入りきらないため省きました (最初の%3個まで)。");
// A file whose name the system's encoding cannot represent: shown with replacement characters,
// it cannot be stored in a project, whose paths are text.
inline QString rsNameNotText =
    QStringLiteral("%1の名前はこのシステムの文字コードで表せないため、追加できません。");
inline QString rsListIndexError =
    QStringLiteral("リストのインデックスが範囲を超えています (%1)");
inline const QString rsOutOfMemory =
    QStringLiteral("メモリが足りないため、操作を完了できませんでした。");
inline const QString rsExceptionError = QStringLiteral("エラーが発生しました: %1");
// Why
inline QString rsNoSuchFile = QStringLiteral("ファイルがありません。");
inline QString rsNoSuchFolder = QStringLiteral("フォルダ%1がありません。");
inline QString rsAccessDenied = QStringLiteral("アクセスが許可されていません。");
inline QString rsNotAFile = QStringLiteral("通常のファイルではありません。");
inline QString rsDiskFull = QStringLiteral("ディスクに空きがありません。");
inline QString rsFileTooLarge = QStringLiteral("%1 MiBを超えています。");
inline QString rsTooManyLines = QStringLiteral("INIの行が多すぎます。");
inline QString rsBadPicture =
    QStringLiteral("壊れているか、対応していない形式か、大きすぎる画像です。");
inline QString rsMetafile =
    QStringLiteral("Windowsメタファイル(.%1)はこの環境では表示できません。");
inline QString rsPictureNoMemory =
    QStringLiteral("画像に使えるメモリが足りないため、表示しませんでした。");
inline QString rsNotAProject = QStringLiteral("プロジェクトファイル(.kvt)ではありません。");
// Export of the composite
inline QString rsExportError = QStringLiteral("%1を書き出せませんでした。");
inline QString rsExportLeftOut = QStringLiteral("%1を書き出しから外しました。");
inline QString rsNothingVisible = QStringLiteral("表示中の画像がありません。");
inline QString rsCanvasEmpty = QStringLiteral("キャンバスが空です (%1 x %2)。");
// Width, height, the longest side and the most pixels.
inline QString rsCanvasTooLarge = QStringLiteral(
    "キャンバス (%1 x %2) が大きすぎます。一辺%3ピクセル、全体で%4ピクセルまでです。");
inline QString rsCanvasNoMemory =
    QStringLiteral("%1 x %2 ピクセルのキャンバスを作るメモリが足りません。");
inline QString rsDemoFileExists =
    QStringLiteral("%1はすでにあります。デモは何も上書きしません。");
inline QString rsOutputIsProject = QStringLiteral("書き出し先がプロジェクトファイル%1です。");
// The edit menu and the names of the steps it undoes and redoes ("元に戻す: 移動").
inline const QString rsMenuEdit = QStringLiteral("編集(&E)");
inline const QString rsUndo = QStringLiteral("元に戻す");
inline const QString rsRedo = QStringLiteral("やり直し");
inline const QString rsStepSeparator = QStringLiteral(": ");
inline const QString rsStepMove = QStringLiteral("移動");
inline const QString rsStepDelete = QStringLiteral("削除");
inline const QString rsStepCut = QStringLiteral("切り取り");
inline const QString rsStepPaste = QStringLiteral("貼り付け");
inline const QString rsStepToBack = QStringLiteral("背面へ");
inline const QString rsStepToFront = QStringLiteral("前面へ");
inline const QString rsStepPosition = QStringLiteral("座標の入力");
inline const QString rsStepMemo = QStringLiteral("メモの入力");
inline const QString rsStepShow = QStringLiteral("表示");
inline const QString rsStepHide = QStringLiteral("非表示");
inline const QString rsStepTransOn = QStringLiteral("透過");
inline const QString rsStepTransOff = QStringLiteral("透過解除");
inline const QString rsStepTrColor = QStringLiteral("透過色");
inline const QString rsStepAddItem = QStringLiteral("アイテム追加");
inline const QString rsStepAddFrame = QStringLiteral("フレーム追加");
inline const QString rsStepDeleteFrame = QStringLiteral("フレーム削除");
inline const QString rsStepMoveFrame = QStringLiteral("フレーム移動");
inline const QString rsStepRenameFrame = QStringLiteral("フレーム名変更");
inline const QString rsStepFrameVisible = QStringLiteral("フレーム表示切替");
inline const QString rsStepRelink = QStringLiteral("リンク切れの再設定");
inline const QString rsStepDrop = QStringLiteral("ドロップ");

// Pictures that moved, went missing or were relinked, and the preview while they load.
// %1: how many, %2: the first few, each as "name (where it was found)".
inline const QString rsFoundAgain = QStringLiteral(
    "%1個の画像が元の場所になく、プロジェクトのフォルダから見つかりました: %2。次に保存すると新しい場所が書き込まれます。");
inline QString rsFoundAgainUsed = QStringLiteral(
    "%1個の画像が元の場所になく、プロジェクトのフォルダから見つかったものを使いました: %2。");
inline const QString rsFoundAt = QStringLiteral("%1 (%2)");
inline const QString rsMissingFiles = QStringLiteral("%1個のアイテムのファイルが見つかりません: %2");
inline const QString rsMissingMore = QStringLiteral(" ほか");
inline const QString rsRelinkCaption = QStringLiteral("リンク切れの再設定...");
inline const QString rsRelinkFolder = QStringLiteral("リンク切れの画像を探すフォルダ");
inline const QString rsRelinkFile = QStringLiteral("%1の新しい場所");
inline const QString rsRelinkResult =
    QStringLiteral("リンク切れの再設定: %1個を見つけ、%2個は見つかりませんでした。");
inline const QString rsRelinkNothing = QStringLiteral("リンク切れのアイテムはありません。");
inline const QString rsLoadingNote = QStringLiteral("読み込み中 %1/%2");

// The export's options. %1: how many pictures the canvas cuts off, %2: the first few.
inline const QString rsExportOptionsTitle = QStringLiteral("書き出しの設定");
inline const QString rsExportCanvasGroup = QStringLiteral("キャンバス");
inline const QString rsExportCanvasOrigin = QStringLiteral("原点 (0, 0) から右下の端まで");
inline const QString rsExportCanvasBounds = QStringLiteral("描画範囲すべて (負の位置も含む)");
inline const QString rsExportCanvasFixed = QStringLiteral("サイズ指定 (原点から):");
inline const QString rsExportSizeTimes = QStringLiteral("x");
inline const QString rsExportBackgroundGroup = QStringLiteral("背景");
inline const QString rsExportTransparent = QStringLiteral("透明 (JPEGでは白)");
inline const QString rsExportColour = QStringLiteral("色:");
inline const QString rsExportChooseColour = QStringLiteral("色の選択...");
inline const QString rsExportQuality = QStringLiteral("JPEGの品質 (1-100):");
inline const QString rsExportBadFormat = QStringLiteral(
    "%1を書き出せませんでした。拡張子は .png、.jpg、.jpeg のどれかにしてください。");
inline const QString rsExportCutOff = QStringLiteral(
    "キャンバスの外にはみ出した%1個の画像が切り取られました: %2。キャンバスを「描画範囲すべて」にすると全体が入ります。");
inline const QString rsExportCutOffMore = QStringLiteral(" ほか");

// Recent projects, in the settings folder beside the other histories.
inline const QString rsRecentFilesFile = QStringLiteral("RecentFiles.txt");
inline const QString rsMenuRecent = QStringLiteral("最近使ったファイル");
