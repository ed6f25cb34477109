#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;

namespace brivo::ui {

// A text that becomes a text field on a double click. Enter commits, Escape gives the
// old text back, a loss of focus commits — except right after the edit started or ended.
class EditableLabel : public QWidget {
    Q_OBJECT
public:
    explicit EditableLabel(QWidget* parent = nullptr);

    void setValue(const QString& value);
    QString value() const { return m_value; }
    void setEditable(bool editable) { m_editable = editable; }
    bool isEditable() const { return m_editable; }
    bool isEditing() const { return m_editing; }
    void startEdit();

    QLabel* label() const { return m_label; }
    QLineEdit* field() const { return m_field; }

    // Called with the new text when a changed text is committed.
    std::function<void(const QString&)> onValueChange;

    // The pause before the field takes the focus; tests set it to 0.
    static int focusDelayMs;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void setEditing(bool editing);
    void commit();

    QLabel* m_label = nullptr;
    QLineEdit* m_field = nullptr;
    QString m_value;
    bool m_editable = true;
    bool m_editing = false;
    bool m_ignoreBlur = false;
};

} // namespace brivo::ui
