/*
 * Edits opacity from 0 to 1 with a slider and marks where a mouse drag begins and ends. Value
 * changes go out through send as they arrive, while the event filter calls onGesture around them
 * with true on press and false on release.
 */
#include "app/ui/properties/OpacityRow.h"

#include "app/ui/kit/Slider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <cmath>

namespace brivo::ui {

OpacityRow::OpacityRow(QWidget* parent)
    : PanelRow(parent)
{
    setObjectName(QStringLiteral("opacity-row"));
    QHBoxLayout* line = addLine();
    line->setContentsMargins(8, 8, 8, 8);
    m_slider = new kit::Slider(this);
    m_slider->setObjectName(QStringLiteral("Opacity"));
    setTitle(m_slider, QStringLiteral("Opacity"));
    m_slider->setRange(0, 1);
    m_slider->setStep(0.1);
    m_slider->setValue(std::vector<double> { 1 });
    m_slider->onValueChange = [this](const std::vector<double>& values) {
        // front on an empty vector is undefined, so this check must come first.
        if (values.empty())
            return;
        // Steps of a tenth, written as typed (0.3, not 0.30000000000000004).
        send(Json { { "opacity", std::round(values.front() * 10) / 10 } });
    };
    m_slider->installEventFilter(this);
    line->addWidget(m_slider, 1);
}

void OpacityRow::setInput(const PanelInput& input)
{
    // Without a shared opacity the slider stands at 1.
    m_slider->setValue(std::vector<double> { shownNumber(input, "opacity").value_or(1) });
}

bool OpacityRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_slider) {
        const bool press = event->type() == QEvent::MouseButtonPress;
        const bool release = event->type() == QEvent::MouseButtonRelease;
        // m_dragging keeps the calls paired: a second button pressed during a drag starts nothing
        // new, and a release without a start is ignored. Only the press asks whether the slider is
        // enabled, so a drag already begun can still end.
        if (press && !m_dragging && m_slider->isEnabled()) {
            m_dragging = true;
            if (onGesture)
                onGesture(true);
        } else if (release && m_dragging) {
            m_dragging = false;
            if (onGesture)
                onGesture(false);
        }
    }
    // The event is passed on, not consumed, so the slider still gets its own presses and releases.
    return PanelRow::eventFilter(watched, event);
}

} // namespace brivo::ui
