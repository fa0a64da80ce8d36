#pragma once
// The main window with pictures in its preview, and the mouse on the preview.
#include "UiSupport.h"
#include "VXListBox.h"
#include "VXPreview.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

inline constexpr QRgb Grey = 0xFFA0A0A4u;
inline constexpr QRgb Blue = 0xFF0000FFu;

class TPreviewFixture : public ::testing::Test, public TMainWindowFixture {
protected:
    // A visible item showing an opaque picture of one colour, or one with half-transparent
    // pixels drawn with its alpha.
    TVXItem* AddPicture(TVXList* frame, QRgb color, int x, int y, int width, int height,
                        bool alpha = false) {
        QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        image.fill(alpha ? qRgba(qRed(color), qGreen(color), qBlue(color), 128) : color);
        const QString path =
            QDir(Dir.path()).filePath(QStringLiteral("p%1.png").arg(++FPictureCount));
        EXPECT_TRUE(image.save(path));
        TVXItem* item = AddItem(frame, QDir::toNativeSeparators(path));
        item->PosX = x;
        item->PosY = y;
        item->SetVisible(true);
        item->SetTrans(alpha);
        EXPECT_TRUE(item->Loaded);
        // Put straight into the frame, as no edit does: the draw list is made again.
        if (Form) Form->PreviewState.InvalidateDrawList();
        return item;
    }

    TFormMain& StartShown() {
        TFormMain& form = Start();
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        return form;
    }

    // What the paint handler puts on the screen.
    QImage Grab() {
        // RGB32 makes the pixels read as opaque, so they compare directly with Grey and Blue.
        return Form->PaintBoxView->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    void Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, int x, int y) {
        const QPointF pos(x, y);
        QMouseEvent event(type, pos, Form->PaintBoxView->mapToGlobal(pos), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(Form->PaintBoxView, &event);
    }
    void Press(Qt::MouseButton button, int x, int y) {
        FHeld = button;
        Send(QEvent::MouseButtonPress, button, button, x, y);
    }
    // A move has no button of its own; the held one is passed as state, which makes it a drag.
    void Move(int x, int y) { Send(QEvent::MouseMove, Qt::NoButton, FHeld, x, y); }
    void Release(Qt::MouseButton button, int x, int y) {
        FHeld = Qt::NoButton;
        Send(QEvent::MouseButtonRelease, button, Qt::NoButton, x, y);
    }

    void SelectRows(std::initializer_list<int> rows) {
        // Clearing first makes the selection exactly these rows; an empty list selects nothing.
        Form->ListBoxItems->ClearSelection();
        for (int row : rows)
            Form->ListBoxItems->SetSelected(row, true);
    }

    QPoint Pos(const TVXItem* item) const { return {item->PosX, item->PosY}; }

private:
    int FPictureCount = 0;
    Qt::MouseButtons FHeld = Qt::NoButton;
};
