#pragma once

// A one-line input that can lie turned, as the canvas draws a turned shape's
// text. The line edit itself keeps its plain size and takes the focus and
// keys; while turned it is kept out of sight and this widget paints it
// through the turn and hands it the pointer mapped back.

#include <QRect>
#include <QTimer>
#include <QTransform>
#include <QWidget>
#include <functional>

class QLineEdit;

namespace brivo {

class TurnedLineInput : public QWidget {
    Q_OBJECT
public:
    explicit TurnedLineInput(QWidget* parent);

    QLineEdit& line() const { return *m_line; }
    // `plain` in the parent's pixels, where the input lies unturned; `turn` maps the
    // parent's pixels as the canvas turns the shape.
    void place(const QRect& plain, const QTransform& turn);
    bool isTurned() const { return m_turned; }
    // Where the line edit's own pixels fall in this widget.
    const QTransform& lineToWidget() const { return m_lineToWidget; }

    // A press in the turned widget's corners, beside the input.
    std::function<void()> onPressBeside;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void forward(QMouseEvent* event);
    void followCaret();

    QLineEdit* m_line = nullptr;
    bool m_turned = false;
    QTransform m_lineToWidget;
    // The line edit's caret blinks out of sight; the turned copy is painted again as often.
    QTimer m_blink;
};

} // namespace brivo
