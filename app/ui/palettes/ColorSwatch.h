#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <functional>

namespace brivo::ui {

// A round 20 px patch of a colour value in the light or dark theme. "$transparent" shows
// a grey checkerboard through it; "$background" and "$transparent" get a thin neutral
// border so they stay visible on the panel. With `border` on, the colour is drawn as a
// 3 px ring instead of a fill.
class ColorSwatch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColorSwatch(QWidget* parent = nullptr);

    void setDarkMode(bool dark);
    bool darkMode() const { return m_dark; }
    void setValue(const QString& value);
    QString value() const { return m_value; }
    void setBorder(bool ring);
    bool border() const { return m_ring; }

    // Corner radius in px; a negative radius (the default) makes the swatch round.
    void setRadius(double radius);
    // A thin neutral border whatever the value, always or only while hovered.
    void setOutline(bool outline);
    void setHoverOutline(bool outline);

    // The colour the swatch shows.
    QColor color() const;

    std::function<void(const QString&)> onClick;

    // The same drawing for other widgets: a round `size` px swatch as an icon (for a
    // toggle), or painted into `box`.
    static QIcon icon(const QString& value, bool dark, int size = 16, bool ring = false);
    static void paint(QPainter& painter, const QRectF& box, const QString& value, bool dark,
        bool ring = false, double radius = -1, bool outline = false);

    QSize sizeHint() const override { return { 20, 20 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_dark = false;
    QString m_value;
    bool m_ring = false;
    double m_radius = -1;
    bool m_outline = false;
    bool m_hoverOutline = false;
    bool m_hovered = false;
};

} // namespace brivo::ui
