#pragma once

#include <QFrame>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QVBoxLayout;

namespace brivo::ui::kit {

// A floating panel placed beside its anchor (default 4 px below), 288 px wide with 16 px
// padding. It closes on Escape and on a press outside; its content stays alive while
// closed, so refreshing the trigger never tears an open popover down.
class Popover : public QFrame {
    Q_OBJECT
public:
    enum class Side { Top, Right, Bottom, Left };
    enum class Align { Start, Center, End };

    explicit Popover(QWidget* parent = nullptr);

    void openBeside(
        QWidget* anchor, Side side = Side::Bottom, Align align = Align::Center, int sideOffset = 4);
    // Opens on each click of `trigger`, which is marked as the popover's trigger.
    void attachTo(QAbstractButton* trigger, Side side = Side::Bottom, Align align = Align::Center);
    void close();
    bool isOpen() const { return isVisible(); }
    QVBoxLayout* content() const { return m_content; }

    std::function<void(bool)> onOpenChange;

    // Where a panel of `size` goes beside `anchor` (global coordinates), kept on `screen`.
    static QPoint placement(
        const QRect& anchor, const QSize& size, Side side, Align align, int sideOffset, const QRect& screen);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QVBoxLayout* m_content;
};

} // namespace brivo::ui::kit
