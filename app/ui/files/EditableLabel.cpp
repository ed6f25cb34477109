/*
 * Shows a text as a label and swaps it for a line edit while it is being edited. startEdit fills
 * and shows the field, and the event filter turns its keys and focus losses into a commit or a
 * cancel. A commit does not change m_value: it hands the draft to onValueChange, and the label
 * keeps the old text until the owner calls setValue.
 */
#include "app/ui/files/EditableLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace brivo::ui {

int EditableLabel::focusDelayMs = 100;

EditableLabel::EditableLabel(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_field(new QLineEdit(this))
{
    setObjectName(QStringLiteral("editable-label"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_label->setObjectName(QStringLiteral("editable-label-text"));
    m_field->setObjectName(QStringLiteral("editable-label-field"));
    m_field->setFrame(false);
    m_field->hide();
    layout->addWidget(m_label);
    layout->addWidget(m_field);
    m_label->installEventFilter(this);
    m_field->installEventFilter(this);
}

void EditableLabel::setValue(const QString& value)
{
    // During an edit the draft stays untouched, but this value becomes the one Escape restores and
    // commit compares with.
    m_value = value;
    m_label->setText(value);
    if (!m_editing)
        m_field->setText(value);
}

void EditableLabel::startEdit()
{
    if (!m_editable)
        return;
    // Focus lost between here and the timer below must not commit.
    m_ignoreBlur = true;
    m_field->setText(m_value);
    setEditing(true);
    // With this as context, the call is dropped if the widget is destroyed first.
    QTimer::singleShot(focusDelayMs, this, [this] {
        m_ignoreBlur = false;
        if (!m_editing)
            return;
        m_field->setFocus(Qt::OtherFocusReason);
        m_field->selectAll();
    });
}

void EditableLabel::setEditing(bool editing)
{
    // The flag changes before the field is hidden, since hiding a focused field sends a FocusOut
    // that must find the edit already over.
    m_editing = editing;
    m_field->setVisible(editing);
    m_label->setVisible(!editing);
}

void EditableLabel::commit()
{
    const QString draft = m_field->text();
    setEditing(false);
    if (draft != m_value && onValueChange)
        onValueChange(draft);
}

void EditableLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_editing)
        startEdit();
    event->accept();
}

bool EditableLabel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_label && event->type() == QEvent::MouseButtonDblClick) {
        startEdit();
        return true;
    }
    if (watched != m_field)
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_ignoreBlur = true;
            commit();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            m_ignoreBlur = true;
            setEditing(false);
            m_field->setText(m_value);
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // Another window or a popup taking the focus for a while leaves the edit open.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        if (m_ignoreBlur) {
            // The flag swallows one focus loss, then later ones commit again.
            m_ignoreBlur = false;
            return false;
        }
        if (m_editing)
            commit();
    }
    return false;
}

} // namespace brivo::ui
