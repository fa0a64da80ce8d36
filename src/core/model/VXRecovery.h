#pragma once
// Recovery copies of unsaved work: one ".kvt" per project in the settings folder's "Recovery"
// folder. A copy is an ordinary project file with one more section, "Recovery", that names the
// project it came from, so that it can be opened as that project again.
#include <QDateTime>
#include <QString>

#include <vector>

class TVXFrames;

struct TVXRecoveryCopy {
    QString Path;        // the copy
    QString ProjectFile; // the project it came from
    QDateTime Written;
};

// settingDir (ending with a separator) + "Recovery/".
QString VXRecoveryDir(const QString& settingDir);
// The copy of a project: named after the project, with a short hash of its whole path so that
// two projects of one name in different folders keep separate copies.
QString VXRecoveryPath(const QString& settingDir, const QString& projectFile);
// Writes the copy of the frame set (making the folder); false when it cannot be written, and then
// an older copy stays as it was.
bool VXWriteRecovery(const QString& settingDir, const TVXFrames& frames,
                     const QString& projectFile);
// Removes the copy of the project, if any.
void VXRemoveRecovery(const QString& settingDir, const QString& projectFile);
// The copies in the folder, newest first; files that are no copy are passed over.
std::vector<TVXRecoveryCopy> VXFindRecoveries(const QString& settingDir);
