#pragma once
// Reads the entries of one folder as the file browser needs them: every name the system
// delivers (hidden ones, links and names that the file system's encoding cannot represent
// too, the latter with their bytes escaped, VXFileNames.h), and for each, on demand, whether it is
// a folder, whether it is a system entry (neither a regular file nor a folder), its size and its
// last-write time. Links are followed; a dangling link is a system entry with its own size and
// time.
#include <QString>
#include <QtGlobal>

#include <memory>

class TFDFolderReader {
public:
    explicit TFDFolderReader(const QString& folder);
    ~TFDFolderReader();
    TFDFolderReader(const TFDFolderReader&) = delete;
    TFDFolderReader& operator=(const TFDFolderReader&) = delete;

    // False when the folder is missing or cannot be read.
    bool IsOpen() const;
    // The next entry other than "." and ".."; false at the end.
    bool Next();

    const QString& Name() const { return FName; }
    bool IsDir();
    bool IsSystem();
    qint64 Size();
    qint32 Time(); // packed as TFDFileItem::Time

private:
    struct TImpl;
    void Stat();

    std::unique_ptr<TImpl> FImpl;
    QString FName;
    bool FStated = false;
    bool FIsDir = false;
    bool FIsSystem = false;
    qint64 FSize = 0;
    qint32 FTime = 0;
};
