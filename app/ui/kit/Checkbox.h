#pragma once

#include <QAbstractButton>

namespace brivo::ui::kit {

// A 16 px check box whose hit area reaches 12 px left and right and 8 px above and below.
class Checkbox : public QAbstractButton {
    Q_OBJECT
public:
    explicit Checkbox(QWidget* parent = nullptr);

    QSize sizeHint() const override { return { 40, 32 }; }
    QRect boxRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace brivo::ui::kit
