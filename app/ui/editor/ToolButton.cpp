/*
 * Turns one toolbar entry into a button that drives the editor. A press goes straight to the
 * editor, while the pressed look, tooltip and accessible name come from refresh, which the owner
 * has to call once after construction and again when the active tool or key labels change.
 */
#include "app/ui/editor/ToolButton.h"

#include "app/core/keymap/FormattedKeysStore.h"
#include "app/ui/kit/Tooltip.h"
#include "engine/editor/Editor.h"

namespace brivo::ui {

ToolButton::ToolButton(const ToolbarTool& tool, std::function<Editor*()> editor, QWidget* parent)
    : kit::Toggle(parent)
    , m_tool(tool)
    , m_editor(std::move(editor))
{
    setObjectName(QStringLiteral("tool-") + QString::fromLatin1(tool.id));
    setSize(QStringLiteral("sm"));
    setFixedSize(32, 32);
    setFocusPolicy(Qt::NoFocus);
    setIconName(QString::fromLatin1(tool.icon));
    setIconSize(QSize(16, 16));
    setPressed(false);
    kit::Tooltip::attach(this, QString(), kit::Tooltip::Side::Top);
    onPressedChange = [this](bool on) { press(on); };
}

void ToolButton::press(bool turnsOn)
{
    // Asked for at each press, so the button can be built before an editor exists.
    Editor* editor = m_editor ? m_editor() : nullptr;
    if (!editor)
        return;
    if (turnsOn) {
        // Select has no activation by id here; it goes through the editor's default handler.
        if (std::string(m_tool.id) == "Select")
            editor->activateDefaultHandler();
        else
            editor->activateHandler(m_tool.id);
    }
    editor->focus();
}

void ToolButton::refresh(const std::string& activeTool, const app::FormattedKeysStore* keys)
{
    setPressed(activeTool == m_tool.id);
    const std::string key = keys ? keys->label(m_tool.command).value_or("") : std::string();
    m_title = QString::fromLatin1(m_tool.title) + QStringLiteral(" \u23AF ") + QString::fromStdString(key);
    if (auto* tip = kit::Tooltip::of(this))
        tip->setText(m_title);
    setAccessibleName(m_title);
}

} // namespace brivo::ui
