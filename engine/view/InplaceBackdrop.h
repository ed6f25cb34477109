#pragma once

// The invisible layer under an open in-place editor: it covers the whole
// window, and a press anywhere on it closes the editor.

#include <QWidget>
#include <functional>

namespace brivo {

class InplaceBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit InplaceBackdrop(QWidget* window);
    std::function<void()> onPress;
    // Covers the window again and goes on top of its children.
    void cover();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The window-level point of a point in a widget.
QPoint mapToWindow(const QWidget& widget, QPointF point);

} // namespace brivo
