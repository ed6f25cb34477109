#pragma once

#include <QComboBox>
#include <functional>

namespace brivo::ui::kit {

// A select: a trigger ("default" 32 px, "sm" 28 px) whose list opens over it with the
// chosen item on the trigger, each item a value and a text.
class Select : public QComboBox {
    Q_OBJECT
public:
    explicit Select(QWidget* parent = nullptr);

    void setSize(const QString& size);
    void addOption(const QString& value, const QString& text);
    // A value with no item shows the placeholder.
    void setValue(const QString& value);
    QString value() const;

    std::function<void(const QString&)> onValueChange;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace brivo::ui::kit
