#pragma once

#include <QAbstractButton>

namespace brivo::ui::kit {

// A 32 by 18.4 px pill with a 16 px thumb, at the right while on.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return { 32, 18 }; }
    // The thumb's rectangle, for tests and custom thumbs.
    QRectF thumbRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace brivo::ui::kit
