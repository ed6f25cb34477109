/*
 * Lays out the bar that the headers build on: a stretching row with the sidebar button, a left and
 * a right area, and then the window buttons except on macOS. Subclasses fill the two areas through
 * their layouts and choose with setPropagateEvents whether presses there may move the window.
 * Clicks become commands or window commands, skipped when the target is not set. Settings changes
 * lead to refresh, which shows or hides the sidebar button and adapts the margins.
 */
#include "app/ui/headers/TitleBar.h"

#include "app/core/AppStateStore.h"
#include "app/core/CommandManager.h"
#include "app/core/SettingsStore.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/Separator.h"
#include "app/ui/kit/Tooltip.h"

#include <QHBoxLayout>

namespace brivo::ui {

// The title serves three times, as object name, accessible name and tooltip, so rewording it also
// changes the name the button is found by.
kit::Button* headerIconButton(const QString& title, const QString& icon, QWidget* parent)
{
    auto* button = new kit::Button(QString(), parent);
    button->setVariant(QStringLiteral("ghost"));
    button->setSize(QStringLiteral("icon-sm"));
    button->setIconName(icon);
    button->setObjectName(title);
    button->setAccessibleName(title);
    // A click leaves the focus where it was, so no ring stays behind; Tab still reaches it.
    button->setFocusPolicy(Qt::TabFocus);
    kit::Tooltip::attach(button, title, kit::Tooltip::Side::Bottom);
    return button;
}

TitleBar::TitleBar(const TitleBarContext& context, QWidget* parent)
    : WindowDragRegion(context.windowCommand, parent)
    , m_context(context)
{
    setFixedHeight(barHeight);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* rowHost = new QWidget(this);
    m_row = new QHBoxLayout(rowHost);
    m_row->setSpacing(8);
    // The row takes the width the window buttons do not need. They sit outside it, so a header can
    // hide both areas and still leave them in place.
    outer->addWidget(rowHost, 1);

    m_openSidebar = headerIconButton(QStringLiteral("Open Sidebar"), QStringLiteral("panel-left"), rowHost);
    connect(m_openSidebar, &QAbstractButton::clicked, this, [this] {
        if (m_context.commands)
            m_context.commands->execute("view:toggle-sidebar");
    });
    m_row->addWidget(m_openSidebar);

    m_left = new QWidget(rowHost);
    m_left->setObjectName(QStringLiteral("title-bar-left"));
    m_leftLayout = new QHBoxLayout(m_left);
    m_leftLayout->setContentsMargins(0, 0, 0, 0);
    m_leftLayout->setSpacing(8);
    m_row->addWidget(m_left);
    // Pushes the right area to the far end, whatever the width of the left one.
    m_row->addStretch(1);
    m_right = new QWidget(rowHost);
    m_right->setObjectName(QStringLiteral("title-bar-right"));
    m_rightLayout = new QHBoxLayout(m_right);
    m_rightLayout->setContentsMargins(0, 0, 0, 0);
    m_rightLayout->setSpacing(0);
    m_row->addWidget(m_right);

    // A missing app state counts as not macOS, so the window buttons are created.
    const bool mac = context.appState && context.appState->platform() == "darwin";
    if (!mac) {
        m_windowButtons = new QWidget(this);
        m_windowButtons->setObjectName(QStringLiteral("window-buttons"));
        auto* buttons = new QHBoxLayout(m_windowButtons);
        buttons->setContentsMargins(0, 0, 8, 0);
        buttons->setSpacing(0);
        auto* separator = new kit::Separator(Qt::Vertical, m_windowButtons);
        separator->setFixedHeight(24);
        buttons->addSpacing(8);
        buttons->addWidget(separator);
        buttons->addSpacing(8);
        auto* minimize
            = headerIconButton(QStringLiteral("Minimize"), QStringLiteral("minus"), m_windowButtons);
        auto* maximize
            = headerIconButton(QStringLiteral("Maximize"), QStringLiteral("MaximizeIcon"), m_windowButtons);
        auto* close = headerIconButton(QStringLiteral("Close"), QStringLiteral("x"), m_windowButtons);
        // Buttons take their own presses, so none reaches the drag region.
        for (auto* b : { minimize, maximize, close })
            buttons->addWidget(b);
        connect(minimize, &QAbstractButton::clicked, this, [this] {
            if (m_context.windowCommand)
                m_context.windowCommand("minimize");
        });
        connect(maximize, &QAbstractButton::clicked, this, [this] {
            if (m_context.windowCommand)
                m_context.windowCommand("toggle_maximize");
        });
        connect(close, &QAbstractButton::clicked, this, [this] {
            // Unlike the two buttons before it, Close goes through the command manager and not
            // through the window command.
            if (m_context.commands)
                m_context.commands->execute("file:quit");
        });
        outer->addWidget(m_windowButtons);
    }
    // Needs both areas to exist. They hold presses back by default; a subclass opens one by
    // calling this again.
    setPropagateEvents(false, false);
    if (context.settings)
        connect(context.settings, &app::PersistedStore::changed, this, &TitleBar::refresh);
    refresh();
}

void TitleBar::setPropagateEvents(bool left, bool right)
{
    // Removing the old filters first keeps repeated calls from stacking them. Qt stops using a
    // filter once it is destroyed, and on the first call both pointers are null, which delete
    // accepts.
    delete m_leftSwallower;
    delete m_rightSwallower;
    m_leftSwallower = m_rightSwallower = nullptr;
    if (!left) {
        keepPressesFrom(m_left);
        // keepPressesFrom returns nothing, but its filter is parented to the area and has just
        // become the last child. The lookup must follow directly, before another child is added.
        m_leftSwallower = m_left->children().isEmpty() ? nullptr : m_left->children().last();
    }
    if (!right) {
        keepPressesFrom(m_right);
        m_rightSwallower = m_right->children().isEmpty() ? nullptr : m_right->children().last();
    }
}

void TitleBar::refresh()
{
    // Without settings the sidebar counts as shown, so its button stays hidden.
    const bool showSidebar = !m_context.settings || m_context.settings->showSidebar();
    const bool mac = m_context.appState && m_context.appState->platform() == "darwin";
    m_openSidebar->setVisible(!showSidebar);
    // The left margin is 88 on macOS with the sidebar hidden, otherwise 16. The right one is 16 on
    // macOS and 0 elsewhere, where the window buttons follow with their own 8 px margin.
    m_row->setContentsMargins(mac && !showSidebar ? 88 : 16, 0, mac ? 16 : 0, 0);
}

} // namespace brivo::ui
