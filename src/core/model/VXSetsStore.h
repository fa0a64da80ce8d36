#pragma once
// The saved visibility sets of the open project, kept in its sidecar file (VXSets.h). The store
// follows the session: a project read from a file brings its sets, a new one has none, and a
// project saved under another name takes its sets along. Every change is written at once while
// the project has a file on disk; before that the sets wait for the project's first save.
#include "VXSets.h"

#include <QObject>

class TVXSession;

class TVXSetsStore : public QObject {
    Q_OBJECT
public:
    explicit TVXSetsStore(TVXSession& session, QObject* parent = nullptr);

    const TVXVisSets& Sets() const { return FSets; }
    int Count() const { return int(FSets.size()); }
    // The sidecar of the project as it is named now.
    QString FilePath() const;

    // The frames and items shown now, of every frame or only of those in `only`.
    TVXVisSet Capture(const QString& name, const std::vector<TVXFrameId>& only = {}) const;
    // Each of these writes the sidecar when it can; rows out of range do nothing.
    void Add(TVXVisSet set);
    void Rename(int row, const QString& name);
    void Remove(int row);
    bool Move(int row, int to);
    // Applies the set of the row as one step of the history; frames and items it names that are
    // gone give one message line.
    void Apply(int row);
    // The set's draw list over the document as it stands (the compare view); empty for no row.
    TVXDrawList DrawList(int row) const;

signals:
    void Changed();

private:
    void OnProjectFile(const QString& path);
    void Load();
    void Save();
    QString ProjectDir() const;

    TVXSession& FSession;
    TVXVisSets FSets;
    QString FPath;          // the project file the sets belong to
    bool FReplaced = false; // a document was read: the next project name brings its sets
    bool FNew = false;      // an empty document: no sets
    bool FUnsaved = false;  // changes wait for the project's file
    bool FDamaged = false;  // the sidecar could not be read: it is never written over
    bool FJustRead = false; // read with the project, unchanged since
};
