/*
 * Shared plumbing of the panel's rows: passing an input in, keeping it for later changes, sending
 * changes out, and building the small controls rows are made of. A row's setInput can call
 * keepInput, which shares the caller's list when it came through setSharedInput and copies it
 * otherwise. Edits go the other way, from a control's callback through send or sendEach to
 * onChange or onChangeEach.
 */
#include "app/ui/properties/PanelRow.h"

#include "app/core/keymap/FormattedKeysStore.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/NumberField.h"
#include "app/ui/kit/Popover.h"
#include "app/ui/kit/Toggle.h"
#include "app/ui/kit/Tooltip.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brivo::ui {

PanelRow::PanelRow(QWidget* parent)
    : QWidget(parent)
    , m_lines(new QVBoxLayout(this))
{
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(6);
}

void PanelRow::setSharedInput(const std::shared_ptr<const PanelInput>& input)
{
    // Set only while setInput runs, so keepInput can tell the shared list from any other; it
    // points at the caller's pointer, which must outlive the call.
    m_offered = &input;
    setInput(*input);
    m_offered = nullptr;
}

void PanelRow::releaseInput()
{
    m_kept.reset();
    // Swapping with an empty list frees the storage too, which clear() would keep.
    PanelInput().swap(m_own);
}

void PanelRow::keepInput(const PanelInput& input)
{
    // Matched by address, not content: an equal list at another address is copied into m_own.
    if (m_offered && m_offered->get() == &input) {
        m_kept = *m_offered;
        m_own.clear();
        return;
    }
    m_kept.reset();
    m_own = input;
}

void PanelRow::send(const Json& change) const
{
    if (onChange)
        onChange(change);
}

void PanelRow::sendEach(const PanelInput& input, const std::vector<Json>& changes) const
{
    // Changes pair with records by index, so a list of another length sends nothing.
    if (changes.empty() || changes.size() != input.size())
        return;
    // Three records that all get the same change send it once; if one differs, each record is
    // paired with its own.
    bool same = true;
    for (const Json& change : changes)
        same = same && change == changes.front();
    if (same || !onChangeEach) {
        send(changes.front());
        return;
    }
    RecordChanges each;
    for (size_t i = 0; i < input.size(); ++i)
        each.emplace_back(input[i], changes[i]);
    onChangeEach(each);
}

QHBoxLayout* PanelRow::addLine()
{
    auto* line = new QHBoxLayout();
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    m_lines->addLayout(line);
    return line;
}

void setTitle(QWidget* widget, const QString& title)
{
    if (auto* tip = kit::Tooltip::of(widget))
        tip->setText(title);
    else
        kit::Tooltip::attach(widget, title, kit::Tooltip::Side::Top);
    widget->setAccessibleName(title);
}

kit::Toggle* valueToggle(QWidget* parent, const QString& title, ToggleSend mode, std::function<void()> send)
{
    auto* toggle = new kit::Toggle(parent);
    toggle->setSize(QStringLiteral("xs"));
    toggle->setFocusPolicy(Qt::NoFocus);
    toggle->setObjectName(title);
    toggle->setPressed(false);
    setTitle(toggle, title);
    // With WhenTurnedOn, a press on a pressed toggle arrives as false and is dropped.
    toggle->onPressedChange = [mode, send = std::move(send)](bool requested) {
        if (requested || mode == ToggleSend::OnEveryPress)
            send();
    };
    return toggle;
}

kit::Button* iconButton(QWidget* parent, const QString& title, const QString& icon, int iconSize)
{
    auto* button = new kit::Button(QString(), parent);
    button->setVariant(QStringLiteral("ghost"));
    button->setSize(QStringLiteral("icon-xs"));
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(title);
    button->setIconName(icon);
    button->setIconSize(QSize(iconSize, iconSize));
    setTitle(button, title);
    return button;
}

kit::Popover* contentPopover(QWidget* parent, int padding, int spacing)
{
    auto* popover = new kit::Popover(parent);
    // Lifts the width limits so the content decides the width.
    popover->setMinimumWidth(0);
    popover->setMaximumWidth(QWIDGETSIZE_MAX);
    popover->content()->setContentsMargins(padding, padding, padding, padding);
    popover->content()->setSpacing(spacing);
    return popover;
}

void showNumber(kit::NumberField* field, std::optional<double> value)
{
    // Two empty values count as equal, so a field that stays mixed is not rewritten either.
    if (field->value() != value)
        field->setValue(value);
}

kit::NumberField* numberField(
    QWidget* parent, const QString& title, int width, std::function<void(double)> commit)
{
    auto* field = new kit::NumberField(parent);
    field->setObjectName(title);
    setTitle(field, title);
    field->setFixedWidth(width);
    field->setPlaceholderText(QStringLiteral("\u2015"));
    field->onChange = [field, commit = std::move(commit)](double n) {
        commit(n);
        field->setValue(field->value());
    };
    return field;
}

QString titled(const QString& name, const QString& detail)
{
    return name + QStringLiteral(" \u23AF ") + detail;
}

QString keyTitle(const QString& name, const app::FormattedKeysStore* keys, const char* command)
{
    // Without a store or a label the key is empty and the title ends after the dash.
    const std::string key = keys ? keys->label(command).value_or("") : std::string();
    return titled(name, QString::fromStdString(key));
}

} // namespace brivo::ui
