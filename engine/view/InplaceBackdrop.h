#pragma once

// The invisible layer under an open in-place editor. It covers the canvas
// area, where a press only closes the editor. A press anywhere else in the
// window (the toolbar, panels, the header) closes the editor too and then
// reaches what is under the pointer, as one click does on a desktop.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace brivo {

class InplaceBackdrop : public QWidget {
    Q_OBJECT
public:
    // area: the widget whose whole rectangle is covered, the canvas's container.
    explicit InplaceBackdrop(QWidget* area);
    ~InplaceBackdrop() override;
    std::function<void()> onPress;
    // The editor's own widgets: presses on them and their children never close it.
    void addOwnWidget(QWidget* widget);
    // Covers the area again and goes on top of its children. While shown
    // it watches the window's presses.
    void cover();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isOwn(const QWidget* widget) const;
    void watchPresses(bool on);

    std::vector<QPointer<QWidget>> own_;
    bool watching_ = false;
};

} // namespace brivo
