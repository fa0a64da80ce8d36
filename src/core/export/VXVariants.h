#pragma once
// Variant export: every combination of the project's choice groups written as its own PNG, the
// pictures decoded once for the whole set. Shared by vextal2-render and the program.
//
// Frames play their part by the first character of their name, so that the project file needs
// no keys of its own:
//   "*NAME"  a choice group: each variant draws exactly one of the frame's items, whether the item
//            is saved shown or hidden (hiding an item keeps the preview tidy, not the set small).
//            A hidden "*" frame is left out like any hidden frame.
//   "!NAME"  always drawn with its shown items, also while the frame is hidden.
//   others   drawn as saved: the shown items of a shown frame; hidden frames are left out.
// NAME, with the mark taken off and blanks trimmed, is the group's name in file names and data.
#include "VXExport.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

enum class TVXTrimMode {
    Union, // one canvas for the whole set: everything any variant can draw
    Each,  // every file cut to its own non-transparent bounds
    None   // the plain export's canvas of each variant (from (0, 0), --canvas origin)
};

inline constexpr qint64 VXDefaultMaxVariants = 5000;
// --max may not ask for more: every name is made before the first file is written.
inline constexpr qint64 VXMaxMaxVariants = 1000000;
// Names a dry run lists.
inline constexpr int VXDryRunNames = 10;
inline const QString VXDefaultVariantName = QStringLiteral("{project}_{choices}.png");
// The default name with Sets.
inline const QString VXDefaultSetName = QStringLiteral("{project}_{set}.png");
// The choice that draws nothing, with --allow-none.
inline const QString VXNoneChoice = QStringLiteral("none");

struct TVXVariantOptions {
    QString OutDir; // made when missing
    QString NameTemplate = VXDefaultVariantName;
    TVXTrimMode Trim = TVXTrimMode::Union;
    double Scale = 1.0;                 // 0 < Scale <= 1
    qint64 FitWidth = 0, FitHeight = 0; // both > 0: the largest scale <= 1 that fits
    bool AllowNone = false;             // "none" is one more choice of every group
    // Instead of the combinations of the choice groups, one file for every saved visibility set
    // of the project's sidecar (VXSetsPath), drawn as the project would with that set applied
    // (frame marks play no part then); "{set}" names the set in the template, "{choices}" and
    // "{choice:...}" are refused.
    bool Sets = false;
    QString DataPath; // JSON data file; empty: none
    qint64 Max = VXDefaultMaxVariants;
    bool DryRun = false; // count and name, write nothing
    std::optional<QRgb> Background;
    int Level = VXDefaultPngLevel;
    int Threads = 0; // 0: one per processor, as memory allows
    // Called by the workers after each file written, with how many are written so far.
    std::function<void(qint64)> Progress;
    // Raised by another thread: no further variant starts; the files written stay, each whole,
    // and no data file is written.
    const std::atomic<bool>* Cancel = nullptr;
};

struct TVXVariantResult {
    qint64 Count = 0;       // variants in the set
    QStringList Names;      // relative to OutDir: every file written, or a dry run's first names
    int Workers = 0;        // variants composed at once
    bool Cancelled = false; // Names holds only the files written before the stop
};

// The frame roles above.
enum class TVXFrameRole { Plain, Choice, Always };
TVXFrameRole VXFrameRole(const QString& frameName);
QString VXFrameLabel(const QString& frameName);

// Reads the project, checks the whole set (its count against Max, every name: none may leave
// OutDir or meet another) before anything is written, then writes every variant, each file as
// soon as it is done, and the data file last. Throws EVXError; files finished before a failure
// stay, none is left half written, and no data file is written then.
TVXVariantResult ExportVariants(const QString& projectPath, const TVXVariantOptions& options,
                                const TVXExportWarning& warn = {});

// The data file of a plain export: its canvas and the pictures drawn. Throws EVXError.
void WriteExportData(const QString& dataPath, const QString& projectPath, const QString& pngPath,
                     const TVXExportReport& report);
