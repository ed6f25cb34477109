#pragma once

#include <QLineEdit>
#include <functional>

class QLabel;

namespace brivo::ui::kit {

// A 28 px text input that keeps its own copy of the text: Enter always reports the copy,
// leaving the field reports it only when it differs from the value.
class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);

    // Replaces what was typed.
    void setValue(const QString& value);
    QString value() const { return m_value; }
    // A short prefix drawn over the field's left end; empty removes it.
    void setLabel(const QString& label);
    QLabel* labelWidget() const { return m_label; }

    std::function<void(const QString&)> onChange;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_value;
    QLabel* m_label = nullptr;
};

} // namespace brivo::ui::kit
