#pragma once
// A paint box: a plain area whose painting and mouse handling are hooks of its owner.
#include <QWidget>

#include <functional>

class TVXPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TVXPaintBox(QWidget* parent = nullptr);

    // Paints the whole box; without a hook the box is filled with Background.
    std::function<void(QPainter& canvas)> OnPaint;
    std::function<void(Qt::MouseButton button, int x, int y)> OnMouseDown;
    std::function<void(int x, int y)> OnMouseMove;
    std::function<void(Qt::MouseButton button, int x, int y)> OnMouseUp;

    QColor Background;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
