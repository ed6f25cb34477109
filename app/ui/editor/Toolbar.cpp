/*
 * Builds a centred floating bar, a lock toggle followed by groups of tool buttons, and keeps it in
 * step with the editor. Presses go to the editor through the getter; the resulting state comes
 * back through the editor store, whose change signal runs refresh. Changed key labels run the same
 * refresh, because the tooltips show them.
 */
#include "app/ui/editor/Toolbar.h"

#include "app/core/EditorStore.h"
#include "app/core/keymap/FormattedKeysStore.h"
#include "app/ui/editor/FloatingSurface.h"
#include "app/ui/kit/Separator.h"
#include "app/ui/kit/Toggle.h"
#include "app/ui/kit/Tooltip.h"
#include "app/ui/theme/Theme.h"
#include "engine/editor/Editor.h"

#include <QHBoxLayout>

namespace brivo::ui {

// The ids are passed to the editor and compared with the store's active handler, so the spelling
// must agree in all three places. The order here is the order on screen.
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

// A 1 px line between the groups (gray-700 in dark mode).
class ToolbarSeparator : public kit::Separator {
public:
    explicit ToolbarSeparator(QWidget* parent)
        : kit::Separator(Qt::Vertical, parent)
    {
        setFixedHeight(24);
        // Serves both the signal and the first call below, since the signal reports only later
        // changes. In light mode the empty sheet takes the dark colour away again.
        auto follow = [this](bool dark) {
            setStyleSheet(
                dark ? QStringLiteral("background: %1;").arg(cssColor(fixedColors().gray700)) : QString());
        };
        connect(&Theme::instance(), &Theme::changed, this, follow);
        follow(Theme::instance().isDark());
    }
};

} // namespace

Toolbar::Toolbar(app::EditorStore* editorStore, app::FormattedKeysStore* keys,
    std::function<Editor*()> editor, QWidget* parent)
    : QWidget(parent)
    , m_editorStore(editorStore)
    , m_keys(keys)
    , m_editor(std::move(editor))
{
    setObjectName(QStringLiteral("toolbar"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Equal stretches on both sides keep the bar centred.
    outer->addStretch(1);
    m_bar = new FloatingSurface(this);
    m_bar->setObjectName(QStringLiteral("toolbar-bar"));
    outer->addWidget(m_bar);
    outer->addStretch(1);
    auto* row = new QHBoxLayout(m_bar);
    // The bottom margin is 7 rather than 5, which keeps the buttons centred in the painted box
    // above its 2 px shadow.
    row->setContentsMargins(5, 5, 5, 5 + FloatingSurface::shadow);
    row->setSpacing(4);

    m_lock = new kit::Toggle(m_bar);
    m_lock->setObjectName(QStringLiteral("tool-lock"));
    m_lock->setSize(QStringLiteral("sm"));
    m_lock->setFixedSize(32, 32);
    // A click here must not take the keyboard from the canvas, as the lock's handler does not hand
    // focus back.
    m_lock->setFocusPolicy(Qt::NoFocus);
    m_lock->setIconSize(QSize(14, 14));
    // Ignores the toggle's own value and flips what the editor reports, so the editor's state
    // decides.
    m_lock->onPressedChange = [this](bool) {
        if (Editor* e = m_editor ? m_editor() : nullptr)
            e->setActiveHandlerLock(!e->getActiveHandlerLock());
    };
    kit::Tooltip::attach(m_lock, QString(), kit::Tooltip::Side::Top);
    row->addWidget(m_lock);

    for (const auto& group : TOOLBAR_GROUPS) {
        // The first separator divides the lock from the tools.
        row->addWidget(new ToolbarSeparator(m_bar));
        for (const ToolbarTool& tool : group) {
            auto* button = new ToolButton(tool, m_editor, m_bar);
            row->addWidget(button);
            // These pointers do not own: the buttons are children of `m_bar`, which deletes them.
            m_tools.push_back(button);
        }
    }
    // Either store may be null; refresh then shows an unlocked bar with no active tool, or titles
    // without key labels.
    if (editorStore)
        connect(editorStore, &app::PersistedStore::changed, this, &Toolbar::refresh);
    if (keys)
        connect(keys, &app::FormattedKeysStore::changed, this, &Toolbar::refresh);
    // Has to come last: it needs the lock and all buttons in place, and gives their empty tooltips
    // the first text.
    refresh();
}

QWidget* Toolbar::bar() const
{
    return m_bar;
}

ToolButton* Toolbar::toolButton(const QString& toolId) const
{
    for (ToolButton* button : m_tools)
        if (toolId == QLatin1String(button->tool().id))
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

    // With no active handler the string is empty and matches no id, so every button shows as
    // released.
    const std::string active = m_editorStore ? m_editorStore->activeHandler().value_or("") : std::string();
    for (ToolButton* button : m_tools)
        button->refresh(active, m_keys);
}

} // namespace brivo::ui
