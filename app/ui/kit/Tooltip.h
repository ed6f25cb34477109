#pragma once

#include <QPointer>
#include <QWidget>

namespace brivo::ui::kit {

// A tooltip that opens as soon as the pointer enters its trigger: 12 px text on the
// primary fill, ending in an arrow that points at the trigger.
class Tooltip : public QWidget {
    Q_OBJECT
public:
    enum class Side { Top, Right, Bottom, Left };

    // Shows `text` while the pointer is over `trigger`; the tooltip belongs to the trigger.
    static Tooltip* attach(QWidget* trigger, const QString& text, Side side = Side::Top);
    static Tooltip* of(QWidget* trigger);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setSide(Side side) { m_side = side; }
    // Hidden while false, whatever the pointer does.
    void setEnabledTip(bool enabled);
    void showNow();

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Tooltip(QWidget* trigger, const QString& text, Side side);

    QPointer<QWidget> m_trigger;
    QString m_text;
    Side m_side;
    bool m_enabled = true;
};

} // namespace brivo::ui::kit
