/*
 * Offers a colour as a trigger with a picker popover and as quick colour toggles, and writes the
 * chosen colour to one or more fields. State comes in through setInput, which paints the trigger,
 * the picker and the pressed toggles from the field shown. A choice in the picker or a toggle goes
 * out through send, which hands one change to PanelRow::send. followTheme runs beside this path
 * and keeps the swatches and picker in step with dark mode.
 */
#include "app/ui/properties/ColorChoiceRows.h"

#include "app/core/SettingsStore.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/Popover.h"
#include "app/ui/kit/Toggle.h"
#include "app/ui/palettes/ColorPicker.h"
#include "app/ui/palettes/ColorSwatch.h"
#include "app/ui/theme/ThemeTokens.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brivo::ui {

namespace {

// A swatch laid inside a button; the button takes the clicks.
ColorSwatch* swatchIn(QAbstractButton* button, int size)
{
    auto* swatch = new ColorSwatch(button);
    swatch->setFixedSize(size, size);
    swatch->setAttribute(Qt::WA_TransparentForMouseEvents);
    swatch->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(swatch, 0, Qt::AlignCenter);
    return swatch;
}

} // namespace

ColorChoiceRows::ColorChoiceRows(const Options& options, PanelContext context, QWidget* parent)
    : PanelRow(parent)
    , m_options(options)
    , m_context(std::move(context))
{
    const QString title = QString::fromLatin1(options.title);
    // Trigger and quick colours form one grid of four columns: the second line starts
    // under the trigger.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    static_cast<QBoxLayout*>(layout())->addLayout(grid);
    m_trigger = iconButton(this, title, QString());
    m_swatch = swatchIn(m_trigger, 20);
    m_swatch->setRadius(radius::sm);
    m_swatch->setOutline(options.outlineTrigger);
    grid->addWidget(m_trigger, 0, 0, Qt::AlignCenter);

    // Cell 0 belongs to the trigger, so quick colour i takes cell i + 1 in rows of four: i = 2
    // gives cell 3 (row 0, column 3), and i = 3 gives cell 4 (row 1, column 0).
    for (size_t i = 0; i < options.quickColors.size(); ++i) {
        const QuickColor& quick = options.quickColors[i];
        const std::string value = quick.value;
        auto* toggle = valueToggle(this, titled(title, QString::fromLatin1(quick.name)),
            ToggleSend::WhenTurnedOn, [this, value] { send(value); });
        ColorSwatch* swatch = swatchIn(toggle, 16);
        swatch->setValue(QString::fromLatin1(quick.value));
        swatch->setBorder(options.ring);
        const int cell = int(i) + 1;
        grid->addWidget(toggle, cell / 4, cell % 4, Qt::AlignCenter);
        m_quick.emplace_back(toggle, swatch);
    }
    // Column 4 stays empty and takes the spare width, which keeps the four used columns packed to
    // the left.
    grid->setColumnStretch(4, 1);

    m_popover = new kit::Popover(this);
    m_popover->setObjectName(title + QStringLiteral(" popover"));
    m_picker = new ColorPicker(m_popover);
    m_picker->onChange = [this](const QString& color) { send(color.toStdString()); };
    m_popover->content()->addWidget(m_picker);
    QObject::connect(m_trigger, &QAbstractButton::clicked, m_popover, [this] {
        m_popover->openBeside(m_trigger, kit::Popover::Side::Left, kit::Popover::Align::Start, 8);
    });

    if (m_context.settings)
        QObject::connect(
            m_context.settings, &app::PersistedStore::changed, this, &ColorChoiceRows::followTheme);
    // Has to come after the swatches and picker exist, since followTheme writes to them without
    // checks. Without settings it falls back to light mode.
    followTheme();
}

void ColorChoiceRows::followTheme()
{
    const bool dark = m_context.settings && m_context.settings->darkMode();
    m_swatch->setDarkMode(dark);
    m_picker->setDarkMode(dark);
    for (auto& [toggle, swatch] : m_quick)
        swatch->setDarkMode(dark);
}

void ColorChoiceRows::setInput(const PanelInput& input)
{
    // With no shared value the trigger and picker get the fallback, but no quick colour is
    // pressed, even one equal to the fallback.
    const auto shown = shownText(input, m_options.field);
    const QString value = QString::fromStdString(shown.value_or(m_options.fallback));
    m_swatch->setValue(value);
    if (m_picker->value() != value)
        m_picker->setValue(value);
    for (auto& [toggle, swatch] : m_quick)
        toggle->setPressed(shown && swatch->value() == QString::fromStdString(*shown));
}

void ColorChoiceRows::send(const std::string& color) const
{
    // One object carries the same colour under each field in sends, so they change together. This
    // send hides the base one, hence the qualified call.
    Json change = Json::object();
    for (const char* field : m_options.sends)
        change[field] = color;
    PanelRow::send(change);
}

} // namespace brivo::ui
