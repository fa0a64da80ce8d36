#pragma once
// Recovery copies of unsaved work: one ".kvt" per project in the settings folder's "Recovery"
// folder. A copy is an ordinary project file with one more section, "Recovery", that names the
// project it came from, so that it can be opened as that project again.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <vector>

class TVXFrames;
class TVXSession;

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
// Writes the copy of the frame set (making the Recovery folder in an existing settings folder);
// false when it cannot be written, and then an older copy stays as it was.
bool VXWriteRecovery(const QString& settingDir, const TVXFrames& frames,
                     const QString& projectFile);
// Removes the copy of the project, if any.
void VXRemoveRecovery(const QString& settingDir, const QString& projectFile);
// The copies in the folder, newest first; files that are no copy are passed over.
std::vector<TVXRecoveryCopy> VXFindRecoveries(const QString& settingDir);

// Keeps the recovery copy of a session's unsaved work: written a while after the last edit, and
// when New or Open replace the document or the program closes (Flush); removed when the work is
// saved or undone back to what was saved. Copies it did not write are never removed here, and
// nothing is written while the settings folder does not exist.
class TVXRecoveryKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultDelayMs = 4000;

    TVXRecoveryKeeper(TVXSession& session, const QString& settingDir, QObject* parent = nullptr);
    void SetDelay(int ms) { FTimer.setInterval(ms); }
    // Writes the copy now when the document is modified; false when that failed.
    bool Flush();
    // Opens the copy as the project it came from, modified; the copy is then this document's
    // own: saving removes it.
    void Restore(const TVXRecoveryCopy& copy);
    // The copy written for the document as it stands; empty when none.
    const QString& CopyPath() const { return FWritten; }

private:
    void ModifiedChanged(bool modified);

    TVXSession& FSession;
    const QString FSettingDir;
    QTimer FTimer;
    QString FWritten;
    bool FFailed = false; // the last write failed: reported once until one succeeds
};
