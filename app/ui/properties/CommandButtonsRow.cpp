/*
 * Lays out icon buttons line by line and runs a button's command through the command manager when
 * it is clicked. The shortcut shown in a title can change at run time, so refreshTitles rebuilds
 * the titles whenever the key store reports a change. Entry holds bare pointers that are read
 * again at each refresh, so the strings passed in must outlive the row.
 */
#include "app/ui/properties/CommandButtonsRow.h"

#include "app/core/CommandManager.h"
#include "app/core/keymap/FormattedKeysStore.h"
#include "app/ui/kit/Button.h"

#include <QHBoxLayout>

namespace brivo::ui {

CommandButtonsRow::CommandButtonsRow(
    PanelContext context, const std::vector<std::vector<Entry>>& lines, QWidget* parent)
    : PanelRow(parent)
    , m_context(std::move(context))
{
    for (const auto& entries : lines) {
        QHBoxLayout* line = addLine();
        for (const Entry& entry : entries) {
            auto* button = iconButton(this, QString::fromLatin1(entry.name), QString::fromLatin1(entry.icon));
            button->setObjectName(QString::fromLatin1(entry.command));
            const std::string command = entry.command;
            QObject::connect(button, &QAbstractButton::clicked, this, [this, command] {
                if (m_context.commands)
                    m_context.commands->execute(command);
            });
            line->addWidget(button);
            m_buttons.emplace_back(entry, button);
        }
        line->addStretch(1);
    }
    if (m_context.keys)
        QObject::connect(
            m_context.keys, &app::FormattedKeysStore::changed, this, &CommandButtonsRow::refreshTitles);
    refreshTitles();
}

// These buttons show nothing of the selection, so new input leaves them as they are.
void CommandButtonsRow::setInput(const PanelInput&) { }

kit::Button* CommandButtonsRow::button(const QString& command) const
{
    // The first entry with this command wins if it is listed twice; an unknown command gives null.
    for (const auto& [entry, button] : m_buttons)
        if (command == QLatin1String(entry.command))
            return button;
    return nullptr;
}

void CommandButtonsRow::refreshTitles()
{
    for (const auto& [entry, button] : m_buttons)
        setTitle(button, keyTitle(QString::fromLatin1(entry.name), m_context.keys, entry.command));
}

} // namespace brivo::ui
