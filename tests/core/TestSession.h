#pragma once
// The fixture of the session tests: a session, a temporary folder, and small helpers that build
// frames and items.
#include "VXSession.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class Session : public ::testing::Test {
protected:
    QString Picture(const QString& name) {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::green);
        const QString path = Dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return QDir::toNativeSeparators(path);
    }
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
            S.RenameFrame(int(S.Frames().Count()) - 1, c);
        }
        S.SelectFrame(current);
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
    TVXSession S{QStringLiteral("/program/newfile.kvt")};
};
