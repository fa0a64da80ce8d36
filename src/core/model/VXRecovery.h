#pragma once
// Recovery copies of unsaved work: one ".kvt" per project in the settings folder's "Recovery"
// folder. A copy is an ordinary project file with one more section, "Recovery", that names the
// project it came from, so that it can be opened as that project again.
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <vector>

class TVXFrames;
class TVXSession;

struct TVXRecoveryCopy {
    QString Path;        // the copy
    QString ProjectFile; // the project it came from
    QDateTime Written;
    QString Instance; // the running program that wrote it; empty for copies of older ones
};

// settingDir (ending with a separator) + "Recovery/".
QString VXRecoveryDir(const QString& settingDir);
// This running program among all that run: its process id and start time, so that a process id
// used again later names another instance.
QString VXRecoveryInstance();
// The copy of a project kept by an instance (this one by default): named after the project, with
// a short hash of its whole path, so that two projects of one name in different folders keep
// separate copies, and the instance, so that two instances on one project keep one each.
QString VXRecoveryPath(const QString& settingDir, const QString& projectFile,
                       const QString& instance = VXRecoveryInstance());
// While this instance runs it holds a lock in the Recovery folder; another instance's copies
// are leftovers of a crash only once that lock is free.
bool VXRecoveryInstanceRunning(const QString& settingDir, const QString& instance);
// Writes the copy of the frame set (making the Recovery folder in an existing settings folder);
// false when it cannot be written, and then an older copy stays as it was.
bool VXWriteRecovery(const QString& settingDir, const TVXFrames& frames,
                     const QString& projectFile);
// Removes this instance's copy of the project, if any.
void VXRemoveRecovery(const QString& settingDir, const QString& projectFile);
// The copies in the folder that this instance or an instance no longer running wrote, newest
// first; files that are no copy, and the live work of other instances, are passed over.
std::vector<TVXRecoveryCopy> VXFindRecoveries(const QString& settingDir);

// Keeps the recovery copy of a session's unsaved work: written once the edits pause for a
// moment, and never later than a few seconds after the first edit not yet in a copy, however
// the edits go on; and when New or Open replace the document or the program closes (Flush);
// removed when the work is saved or undone back to what was saved. Copies it did not write are
// never removed here, and nothing is written while the settings folder does not exist.
class TVXRecoveryKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultDelayMs = 2000;   // the pause
    static constexpr int DefaultCeilingMs = 5000; // the longest wait after the first edit

    TVXRecoveryKeeper(TVXSession& session, const QString& settingDir, QObject* parent = nullptr);
    // The pause, and the ceiling (at least the pause).
    void SetDelay(int ms, int ceilingMs = -1) {
        FDelayMs = ms;
        FCeilingMs = std::max(ms, ceilingMs < 0 ? std::max(ms, DefaultCeilingMs) : ceilingMs);
    }
    // Writes the copy now when the document is modified; false when that failed.
    bool Flush();
    // Opens the copy as the project it came from, modified; the copy is then this document's
    // own: saving removes it.
    void Restore(const TVXRecoveryCopy& copy);
    // The copy written for the document as it stands; empty when none.
    const QString& CopyPath() const { return FWritten; }

private:
    void ModifiedChanged(bool modified);
    void Edited();

    TVXSession& FSession;
    const QString FSettingDir;
    QTimer FTimer;
    int FDelayMs = DefaultDelayMs;
    int FCeilingMs = DefaultCeilingMs;
    QElapsedTimer FSinceFirst; // since the first edit not yet in a copy
    QString FWritten;
    bool FFailed = false; // the last write failed: reported once until one succeeds
};
