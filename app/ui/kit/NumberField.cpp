/*
 * Edits a number as free text and reports accepted changes through onChange, while the stored
 * value changes only through setValue. Typed text is parsed and limited in commit, which runs on
 * Enter and on focus loss; arrow keys rewrite only the text. A label at the left and a unit or
 * preset button at the right are child widgets laid over the line edit and positioned by hand.
 */
#include "app/ui/kit/NumberField.h"

#include "app/ui/helpers/Helpers.h"
#include "app/ui/icons/Icons.h"
#include "app/ui/kit/DropdownMenu.h"
#include "app/ui/kit/Slot.h"
#include "engine/model/JsonWriter.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <cmath>

namespace brivo::ui::kit {

NumberField::NumberField(QWidget* parent)
    : QLineEdit(parent)
{
    setSlot(this, "number-field");
    setProperty("displayName", QStringLiteral("NumberField"));
    setFixedHeight(28);
}

QString NumberField::numberText(double value)
{
    return QString::fromStdString(jsNumberText(value));
}

// No number and NaN pass through unchanged. The maximum is applied last, so it wins if the bounds
// cross.
std::optional<double> NumberField::limit(std::optional<double> number) const
{
    if (!number || std::isnan(*number))
        return number;
    double v = *number;
    if (m_min && v < *m_min)
        v = *m_min;
    if (m_max && v > *m_max)
        v = *m_max;
    return v;
}

// The value is shown as given, without limiting it or calling onChange.
void NumberField::setValue(std::optional<double> value)
{
    m_value = value;
    showValue();
}

void NumberField::showValue()
{
    setText(m_value ? numberText(*m_value) : QString());
}

void NumberField::commit()
{
    if (!onChange)
        return;
    const auto read = limit(parseFloatPrefix(text().toStdString()));
    // With a maximum of 100 and a value of 50, typing 150 shows and reports 100. If the value is
    // already 100, nothing is reported and the text goes back to 100. m_value stays as it was
    // until the owner calls setValue, and later commits compare against it.
    if (read && !std::isnan(*read) && (!m_value || *read != *m_value)) {
        setText(numberText(*read));
        onChange(*read);
        return;
    }
    showValue();
}

void NumberField::choosePreset(double value)
{
    setText(numberText(value));
    // Unlike commit, this reports even a number equal to the current value.
    if (onChange)
        onChange(value);
}

void NumberField::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The key stops here, so QLineEdit does not emit returnPressed and a surrounding dialog's
        // default button does not react.
        commit();
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Stepping starts from the typed text, not from m_value. With step 1 and maximum 100, Up
        // on 99.5 gives 100. Text without a number is left alone.
        if (auto read = parseFloatPrefix(text().toStdString()); read && !std::isnan(*read)) {
            const double next = *read + (event->key() == Qt::Key_Up ? m_step : -m_step);
            setText(numberText(*limit(next)));
        }
        QLineEdit::keyPressEvent(event);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void NumberField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // A mouse press that gives focus also places the cursor, which would clear a selection made
    // right now. The short delay selects after that, and the check covers focus that has already
    // moved on.
    QTimer::singleShot(10, this, [this] {
        if (hasFocus())
            selectAll();
    });
}

void NumberField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    commit();
}

void NumberField::setLabel(const QString& label)
{
    if (!m_label) {
        m_label = new QLabel(this);
        setSlot(m_label, "number-field-label");
        m_label->setAlignment(Qt::AlignCenter);
        // Clicks on the label go through to the line edit beneath it.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_label->setText(label);
    m_label->setVisible(!label.isEmpty());
    setStyleProperty(this, "labelled", label.isEmpty() ? "false" : "true");
    layoutParts();
}

void NumberField::setUnit(const QString& unit)
{
    if (!m_unit) {
        m_unit = new QLabel(this);
        setSlot(m_unit, "number-field-unit");
        m_unit->setAlignment(Qt::AlignCenter);
        m_unit->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_unit->setText(unit);
    updateTrailing();
}

void NumberField::setSelectValues(const std::vector<double>& values)
{
    m_presets = values;
    if (!m_presetsButton) {
        m_presetsButton = new QToolButton(this);
        setSlot(m_presetsButton, "number-field-presets");
        m_presetsButton->setCursor(Qt::ArrowCursor);
        m_presetsButton->setIconSize(QSize(12, 12));
        m_presetsButton->setIcon(icons::icon("chevron-down"));
        connect(m_presetsButton, &QToolButton::clicked, this, [this] {
            // Each click builds a new menu from the current presets, and the menu deletes itself
            // on closing. The button therefore needs connecting only once, however often the
            // values change.
            auto* menu = new DropdownMenu(this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->setMinimumWidth(64);
            for (double v : m_presets) {
                QAction* action = menu->addItem(numberText(v));
                connect(action, &QAction::triggered, this, [this, v] { choosePreset(v); });
            }
            menu->popupBeside(m_presetsButton, DropdownMenu::Align::End);
        });
    }
    updateTrailing();
}

void NumberField::updateTrailing()
{
    // Presets and unit share the same place at the right end, and presets win. An empty list hides
    // the button and lets the unit return.
    const bool presets = m_presetsButton && !m_presets.empty();
    if (m_presetsButton)
        m_presetsButton->setVisible(presets);
    if (m_unit)
        m_unit->setVisible(!presets && !m_unit->text().isEmpty());
    const bool trailing = presets || (m_unit && m_unit->isVisible());
    setStyleProperty(this, "trailing", trailing ? "true" : "false");
    layoutParts();
}

void NumberField::layoutParts()
{
    if (m_label)
        m_label->setGeometry(0, 0, 24, height());
    // In a field 100 px wide the trailing part starts at x = 72.
    const QRect end(width() - 28, 0, 28, height());
    if (m_presetsButton)
        m_presetsButton->setGeometry(end);
    if (m_unit)
        m_unit->setGeometry(end);
}

void NumberField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    layoutParts();
}

void NumberField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        for (QWidget* part : { static_cast<QWidget*>(m_presetsButton), static_cast<QWidget*>(m_unit) })
            if (part)
                part->setEnabled(isEnabled());
    }
}

} // namespace brivo::ui::kit
