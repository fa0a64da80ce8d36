/*
 * Lets a test drive a session and check what its document reports. TChanges listens to the
 * document's Changed signal and keeps the changes that concern one view; a test acts, looks at the
 * record and clears it before the next step. The fixture supplies the session, a preview state
 * over the same document and pictures, and picture files for the items.
 */
#pragma once
// The fixture of the session tests: a session, a temporary folder, and small helpers that build
// frames and items.
#include "VXPreviewState.h"
#include "VXSession.h"

#include <QDir>
#include <QImage>
#include <QObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The document's changes that one view follows, in order.
class TChanges {
public:
    enum TView { FrameList, ItemList, CurrentFrame };
    TChanges(TVXSession& session, TView view) {
        // FContext ties the connection to this object: when it is destroyed the lambda is
        // disconnected, so the captured this is not used afterwards.
        QObject::connect(&session.Document(), &TVXDocument::Changed, &FContext,
                         [this, view](const TVXChange& c) {
                             if (Follows(view, c)) FSeen.push_back(c);
                         });
    }
    size_t size() const { return FSeen.size(); }
    void clear() { FSeen.clear(); }
    const TVXChange& operator[](size_t i) const { return FSeen.at(i); }
    // Needs at least one recorded change, while the index operator throws when out of range.
    const TVXChange& last() const { return FSeen.back(); }

private:
    // Replaced reaches all three views. Shown goes by its frame number: 0 belongs to the frame
    // list, any other to the item list. Live changes of item fields are left out.
    static bool Follows(TView view, const TVXChange& c) {
        using K = TVXChangeKind;
        switch (view) {
        case FrameList:
            return c.Kind == K::Frames || c.Kind == K::Replaced ||
                   (c.Kind == K::Shown && c.Frame == 0);
        case ItemList:
            return c.Kind == K::Items || c.Kind == K::Current || c.Kind == K::Replaced ||
                   c.Kind == K::Pictures || (c.Kind == K::ItemFields && !c.Live) ||
                   (c.Kind == K::Shown && c.Frame != 0);
        case CurrentFrame:
            return c.Kind == K::Current || c.Kind == K::Replaced;
        }
        return false;
    }
    QObject FContext;
    std::vector<TVXChange> FSeen;
};

class Session : public ::testing::Test {
protected:
    QString Picture(const QString& name) {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::green);
        const QString path = Dir.filePath(name);
        // EXPECT and not ASSERT, which cannot stand in a function that returns a value.
        EXPECT_TRUE(image.save(path));
        return QDir::toNativeSeparators(path);
    }
    // The path is set before the item joins the frame and visibility after, so showing it is a
    // change to an item already listed.
    TVXItem* AddItem(TVXList* frame, const QString& path, bool visible = false) {
        auto* item = new TVXItem;
        item->SetPath(path);
        frame->Add(item);
        if (visible) item->SetVisible(true);
        return item;
    }
    // Frames named by the letters, without touching the current frame.
    void MakeFrames(const QString& names) {
        TVXList* current = S.CurFrame();
        for (QChar c : names) {
            S.AddFrame(-1);
            // Relies on the frame just added being the last one.
            S.RenameFrame(int(S.Frames().Count()) - 1, c);
        }
        S.SelectFrame(current);
        // Comes last, so that the steps above leave nothing in the history a test starts with.
        S.ClearHistory();
    }
    QString Names() const {
        QString names;
        for (const TVXList* f : S.Frames().List())
            names += f->Name;
        return names;
    }
    QString Current() const { return S.CurFrame() ? S.CurFrame()->Name : QStringLiteral("-"); }

    QTemporaryDir Dir;
    // Must stay above V, which is built from its document and pictures and is destroyed before it.
    TVXSession S{QStringLiteral("/program/newfile.kvt")};
    TVXPreviewState V{S.Document(), S.Pictures()}; // what a preview would show
};
