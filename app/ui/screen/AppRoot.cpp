#include "app/ui/screen/AppRoot.h"

#include "app/core/CommandManager.h"
#include "app/core/SettingsStore.h"
#include "app/ui/kit/Sheet.h"
#include "app/ui/kit/Sidebar.h"
#include "app/ui/kit/SidebarProvider.h"
#include "app/ui/kit/Slot.h"
#include "app/ui/theme/ThemeBinding.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace brivo::ui {

AppRoot::AppRoot(Parts parts, QWidget* parent)
    : QWidget(parent)
    , m_parts(std::move(parts))
{
    setObjectName(QStringLiteral("app-root"));
    // Before any part is built: a part styled without the theme's sheet is styled again.
    if (app::SettingsStore* settings = m_parts.titleBar.settings)
        bindThemeToSettings(*settings, this);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* wrapper = new QWidget(this);
    wrapper->setObjectName(QStringLiteral("sidebar-wrapper"));
    outer->addWidget(wrapper);
    auto* row = new QHBoxLayout(wrapper);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_provider = new kit::SidebarProvider(wrapper);
    m_provider->writeCookie = m_parts.writeCookie;
    if (m_parts.titleBar.commands) {
        app::CommandManager* commands = m_parts.titleBar.commands;
        m_provider->toggleCommand = [commands] { commands->execute("view:toggle-sidebar"); };
    }
    m_sidebar = new kit::Sidebar(wrapper);
    if (m_parts.buildSidebar)
        m_parts.buildSidebar(*m_sidebar);
    row->addWidget(m_sidebar);

    auto* inset = new QWidget(wrapper);
    // The window is translucent: whatever the inset leaves unpainted shows the desktop.
    kit::setSlot(inset, "sidebar-inset");
    inset->setAttribute(Qt::WA_StyledBackground);
    row->addWidget(inset, 1);
    auto* column = new QVBoxLayout(inset);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_headers = new QStackedWidget(inset);
    m_headers->setObjectName(QStringLiteral("app-header"));
    m_headers->setFixedHeight(TitleBar::barHeight);
    m_editorHeader = new EditorHeader(
        m_parts.titleBar, m_parts.editorStore, m_parts.menus, m_parts.editorHooks, m_headers);
    m_folderHeader = new FolderHeader(m_parts.titleBar, m_parts.menus, m_parts.folderHooks, m_headers);
    m_headers->addWidget(m_editorHeader);
    m_headers->addWidget(m_folderHeader);
    column->addWidget(m_headers);

    m_content = new QStackedWidget(inset);
    m_content->setObjectName(QStringLiteral("app-content"));
    m_content->addWidget(m_parts.editorPane ? m_parts.editorPane(m_content) : new QWidget(m_content));
    m_content->addWidget(m_parts.fileGrid ? m_parts.fileGrid(m_content) : new QWidget(m_content));
    m_content->installEventFilter(this);
    column->addWidget(m_content, 1);

    if (app::SettingsStore* settings = m_parts.titleBar.settings)
        connect(settings, &app::PersistedStore::changed, this, &AppRoot::syncSidebar);
    // Closing the narrow sheet (overlay click, Escape) is written back to the setting.
    connect(m_provider, &kit::SidebarProvider::changed, this, [this] {
        app::SettingsStore* settings = m_parts.titleBar.settings;
        if (settings && m_provider->isMobile() && m_provider->isOpenMobile() != settings->showSidebar())
            settings->setShowSidebar(m_provider->isOpenMobile());
    });
    syncSidebar();
    setView(View::Editor);
}

void AppRoot::syncSidebar()
{
    app::SettingsStore* settings = m_parts.titleBar.settings;
    const bool show = !settings || settings->showSidebar();
    if (m_provider->isOpen() != show)
        m_provider->setOpen(show);
    if (m_provider->isOpenMobile() != show)
        m_provider->setOpenMobile(show);
    scheduleRefit();
}

void AppRoot::setView(View view)
{
    const bool changed = view != m_view;
    m_view = view;
    m_headers->setCurrentIndex(view == View::Editor ? 0 : 1);
    m_content->setCurrentIndex(view == View::Editor ? 0 : 1);
    // The stores report every change of theirs here, most of which keep the view.
    if (changed)
        scheduleRefit();
}

void AppRoot::setFolder(const std::optional<HeaderFolder>& folder)
{
    m_folderHeader->setFolder(folder);
}

void AppRoot::scheduleRefit()
{
    // One refit covers every change reported before it runs, as it measures then; each
    // refit resizes and repaints the whole canvas.
    if (!m_parts.refit || m_refitPending)
        return;
    m_refitPending = true;
    QTimer::singleShot(0, this, [this] {
        m_refitPending = false;
        if (m_view == View::Editor)
            m_parts.refit();
    });
}

void AppRoot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window that was shown before the screen went into it sends no resize to measure.
    m_provider->measure(window()->width());
}

bool AppRoot::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        scheduleRefit();
    return QWidget::eventFilter(watched, event);
}

} // namespace brivo::ui
