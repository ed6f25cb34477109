#include "app/ui/editor/Toolbar.h"

#include "app/core/EditorStore.h"
#include "app/core/keymap/FormattedKeysStore.h"
#include "app/ui/kit/Separator.h"
#include "app/ui/kit/Toggle.h"
#include "app/ui/kit/Tooltip.h"
#include "engine/editor/Editor.h"

#include <QHBoxLayout>

namespace brivo::ui {

const std::vector<std::vector<ToolbarTool>> TOOLBAR_GROUPS = {
    {
        { "Select", "Select", "mouse-pointer-2", "tool:select" },
        { "Hand", "Hand", "hand", "tool:hand" },
        { "Eraser", "Eraser", "eraser", "tool:eraser" },
    },
    {
        { "Rectangle", "Rectangle", "square", "tool:rectangle" },
        { "Ellipse", "Ellipse (Oval)", "circle", "tool:ellipse" },
        { "Text", "Text", "type", "tool:text" },
        { "Image", "Image", "image", "tool:image" },
        { "Frame", "Frame", "frame", "tool:frame" },
    },
    {
        { "Connector", "Connector", "ConnectorToolIcon", "tool:connector" },
        { "Line", "Line", "LineToolIcon", "tool:line" },
        { "Freehand", "Freehand", "pencil", "tool:freehand" },
        { "Highlighter", "Highlighter", "highlighter", "tool:highlighter" },
    },
};

namespace {

kit::Toggle* toolToggle(QWidget* parent)
{
    auto* toggle = new kit::Toggle(parent);
    toggle->setFixedSize(32, 32);
    toggle->setFocusPolicy(Qt::NoFocus);
    return toggle;
}

QWidget* separator(QWidget* parent)
{
    auto* line = new kit::Separator(Qt::Vertical, parent);
    line->setFixedHeight(24);
    return line;
}

} // namespace

Toolbar::Toolbar(app::EditorStore* editorStore, app::FormattedKeysStore* keys,
    std::function<Editor*()> editor, QWidget* parent)
    : QWidget(parent)
    , m_editorStore(editorStore)
    , m_keys(keys)
    , m_editor(std::move(editor))
{
    setObjectName(QStringLiteral("toolbar"));
    // The row around the bar lets the canvas beside it take the pointer.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("toolbar-bar"));
    m_bar->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(m_bar);
    outer->addStretch(1);
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);

    m_lock = toolToggle(m_bar);
    m_lock->setObjectName(QStringLiteral("tool-lock"));
    m_lock->setIconSize(QSize(14, 14));
    m_lock->onPressedChange = [this](bool) {
        if (Editor* e = m_editor ? m_editor() : nullptr)
            e->setActiveHandlerLock(!e->getActiveHandlerLock());
    };
    kit::Tooltip::attach(m_lock, QString(), kit::Tooltip::Side::Top);
    row->addWidget(m_lock);

    for (const auto& group : TOOLBAR_GROUPS) {
        row->addWidget(separator(m_bar));
        for (const ToolbarTool& tool : group) {
            auto* button = toolToggle(m_bar);
            const QString id = QString::fromLatin1(tool.id);
            button->setObjectName(QStringLiteral("tool-") + id);
            button->setIconName(QString::fromLatin1(tool.icon));
            button->setIconSize(QSize(16, 16));
            kit::Tooltip::attach(button, QString(), kit::Tooltip::Side::Top);
            button->onPressedChange = [this, id](bool on) {
                Editor* e = m_editor ? m_editor() : nullptr;
                if (!e)
                    return;
                if (on) {
                    if (id == QLatin1String("Select"))
                        e->activateDefaultHandler();
                    else
                        e->activateHandler(id.toStdString());
                }
                e->focus();
            };
            row->addWidget(button);
            m_tools.emplace_back(id, button);
        }
    }
    if (editorStore)
        connect(editorStore, &app::PersistedStore::changed, this, &Toolbar::refresh);
    if (keys)
        connect(keys, &app::FormattedKeysStore::changed, this, &Toolbar::refresh);
    refresh();
}

kit::Toggle* Toolbar::toolButton(const QString& toolId) const
{
    for (const auto& [id, button] : m_tools)
        if (id == toolId)
            return button;
    return nullptr;
}

void Toolbar::refresh()
{
    const bool locked = m_editorStore && m_editorStore->activeHandlerLock();
    m_lock->setPressed(locked);
    m_lock->setIconName(locked ? QStringLiteral("lock") : QStringLiteral("lock-open"));
    const QString lockTitle
        = locked ? QStringLiteral("Unlock Active Tool") : QStringLiteral("Lock Active Tool");
    if (auto* tip = kit::Tooltip::of(m_lock))
        tip->setText(lockTitle);
    m_lock->setAccessibleName(lockTitle);

    const std::string active = m_editorStore ? m_editorStore->activeHandler().value_or("") : std::string();
    size_t index = 0;
    for (const auto& group : TOOLBAR_GROUPS) {
        for (const ToolbarTool& tool : group) {
            kit::Toggle* button = m_tools[index++].second;
            button->setPressed(active == tool.id);
            const std::string key = m_keys ? m_keys->label(tool.command).value_or("") : std::string();
            const QString title
                = QString::fromLatin1(tool.title) + QStringLiteral(" \u23AF ") + QString::fromStdString(key);
            if (auto* tip = kit::Tooltip::of(button))
                tip->setText(title);
            button->setAccessibleName(title);
        }
    }
}

} // namespace brivo::ui
