#pragma once

#include <QFrame>
#include <QPointer>
#include <functional>

namespace brivo::ui::kit {

// A modal layer inside a window: it covers the window, dims it with black at 50 % and
// holds one panel. Escape and a press outside the panel ask to close through
// `onOpenChange(false)`; without a handler the overlay closes itself.
class Overlay : public QWidget {
    Q_OBJECT
public:
    // `window` is the widget to cover, usually the top-level window.
    Overlay(QWidget* window, const char* overlaySlot, const char* panelSlot);
    ~Overlay() override;

    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    QFrame* panel() const { return m_panel; }

    std::function<void(bool)> onOpenChange;

    // True while any modal overlay of the process is open; the key map skips keys then.
    static bool anyOpen();

protected:
    // Places the panel inside the window's rectangle.
    virtual void placePanel() = 0;
    void requestClose();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QFrame* m_panel;
    QPointer<QWidget> m_previousFocus;
    bool m_open = false;
};

} // namespace brivo::ui::kit
