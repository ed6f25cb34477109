/*
 * Extends a line edit with a reported value and an optional prefix label. Typing changes only the
 * edit's text, while m_value changes only in setValue(); onChange hands the text to the owner, who
 * decides whether to set it as the new value.
 */
#include "app/ui/kit/TextField.h"

#include "app/ui/kit/Slot.h"

#include <QKeyEvent>
#include <QLabel>
#include <QUuid>

namespace brivo::ui::kit {

TextField::TextField(QWidget* parent)
    : QLineEdit(parent)
{
    setSlot(this, "text-field");
    setProperty("displayName", QStringLiteral("TextField"));
    setFixedHeight(28);
}

void TextField::setValue(const QString& value)
{
    m_value = value;
    setText(value);
}

void TextField::setLabel(const QString& label)
{
    if (label.isEmpty()) {
        delete m_label;
        m_label = nullptr;
        setStyleProperty(this, "labelled", "false");
        return;
    }
    if (!m_label) {
        m_label = new QLabel(this);
        setSlot(m_label, "text-field-label");
        m_label->setAlignment(Qt::AlignCenter);
        // Clicks on the prefix fall through to the field beneath it.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The label names the input through a fresh id, as a label element's "for" would.
        const QString id = QStringLiteral("field-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        setProperty("fieldId", id);
        m_label->setProperty("for", id);
        m_label->setBuddy(this);
    }
    m_label->setText(label);
    m_label->setGeometry(0, 0, 28, 28);
    setStyleProperty(this, "labelled", "true");
}

void TextField::keyPressEvent(QKeyEvent* event)
{
    // Qt has separate codes for the main and the keypad key. The event does not reach QLineEdit,
    // so returnPressed is not emitted.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (onChange)
            onChange(text());
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The comparison is with the last set value, not the last report: text sent by Enter is sent
    // again here unless the owner has called setValue() with it.
    if (text() != m_value && onChange)
        onChange(text());
}

void TextField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // Keeps the label as tall as the field; its width stays 28.
    if (m_label)
        m_label->setGeometry(0, 0, 28, height());
}

} // namespace brivo::ui::kit
