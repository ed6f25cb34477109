/*
 * Lays out a settings window with a page list beside the General page and keeps the workspace row
 * in step with the settings store. The open state lives in the app state store: the dialog writes
 * its own open changes there and follows the store's change signal. Choosing a folder is a chain
 * of callbacks, from the picker to storing the path to setting up the workspace, and m_busy stays
 * set until the chain ends. A failed setup shows its error and brings back the previous folder
 * when there was one.
 */
#include "app/ui/dialogs/SettingsDialog.h"

#include "app/core/AppStateStore.h"
#include "app/core/SettingsStore.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/Label.h"
#include "app/ui/kit/Slot.h"
#include "app/ui/kit/Tooltip.h"
#include "app/ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brivo::ui {

namespace {

// Puts a titled header above the given row. The layout makes the row a child of the returned box,
// which has no parent itself until the caller adds it to a layout.
QWidget* section(const QString& label, QWidget* row)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("settings-section"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("settings-section-header"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 8, 0, 8);
    auto* title = new kit::Label(label);
    title->setStyleSheet(QStringLiteral("font-weight: 400;"));
    headerRow->addWidget(title);
    column->addWidget(header);
    column->addWidget(row);
    return box;
}

} // namespace

SettingsDialog::SettingsDialog(QWidget* window, app::AppStateStore& appState, app::SettingsStore& settings,
    FolderPicker picker, WorkspaceSetup setup)
    : kit::Dialog(window)
    , m_appState(appState)
    , m_settings(settings)
    , m_picker(std::move(picker))
    , m_setup(std::move(setup))
    , m_description(new QLabel)
    , m_error(new QLabel)
    , m_select(new kit::Button)
{
    setObjectName(QStringLiteral("settings-dialog"));
    setTitle(QStringLiteral("Settings"));
    setDescription(QString());
    setHeaderVisible(false);
    setShowCloseButton(false);
    setContentPadding(0);
    setContentSize(768, 600);
    panel()->layout()->setSpacing(0);

    auto* bodyRow = new QHBoxLayout;
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    auto* pages = new QWidget;
    pages->setObjectName(QStringLiteral("settings-pages"));
    pages->setProperty("slot", QStringLiteral("sidebar-inner"));
    pages->setAttribute(Qt::WA_StyledBackground);
    pages->setFixedWidth(192);
    auto* pageList = new QVBoxLayout(pages);
    pageList->setContentsMargins(8, 16, 8, 16);
    auto* general = new QLabel(QStringLiteral("General"));
    general->setObjectName(QStringLiteral("settings-page-general"));
    general->setProperty("slot", QStringLiteral("sidebar-menu-button"));
    // Fixed for good, since General is the one page; the entry is a plain label with no press
    // handling.
    general->setProperty("active", QStringLiteral("true"));
    general->setAttribute(Qt::WA_StyledBackground);
    general->setContentsMargins(16, 6, 16, 6);
    pageList->addWidget(general);
    pageList->addStretch(1);
    bodyRow->addWidget(pages);

    auto* page = new QWidget;
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(24, 16, 24, 16);
    pageColumn->setSpacing(4);

    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 8, 0, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* label = new QLabel(QStringLiteral("Workspace Folder"));
    label->setObjectName(QStringLiteral("settings-row-label"));
    label->setStyleSheet(QStringLiteral("font-size: 14px;"));
    m_description->setObjectName(QStringLiteral("settings-workspace-folder"));
    m_description->setProperty("slot", QStringLiteral("dialog-description"));
    m_description->setStyleSheet(QStringLiteral("font-size: 12px;"));
    m_description->setWordWrap(true);
    m_error->setObjectName(QStringLiteral("settings-workspace-error"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(
        QStringLiteral("font-size: 12px; color: %1;").arg(cssColor(currentColors().destructive)));
    m_error->hide();
    texts->addWidget(label);
    texts->addWidget(m_description);
    texts->addWidget(m_error);
    rowLayout->addLayout(texts, 1);
    m_select->setObjectName(QStringLiteral("settings-select-folder"));
    m_select->setVariant(QStringLiteral("outline"));
    m_select->setSize(QStringLiteral("icon-sm"));
    m_select->setIconName(QStringLiteral("folder-open"));
    m_select->setAccessibleName(QStringLiteral("Select Folder"));
    kit::Tooltip::attach(m_select, QStringLiteral("Select Folder"));
    rowLayout->addWidget(m_select, 0, Qt::AlignTop);
    pageColumn->addWidget(section(QStringLiteral("Workspace"), row));
    pageColumn->addStretch(1);
    bodyRow->addWidget(page, 1);
    body()->addLayout(bodyRow);

    connect(m_select, &QPushButton::clicked, this, &SettingsDialog::chooseFolder);
    onOpenChange = [this](bool open) { m_appState.setShowSettings(open); };
    // The signal does not say what changed, so the flag is read from the store again.
    connect(&m_appState, &app::PersistedStore::changed, this, [this] { setOpen(m_appState.showSettings()); });
    // This also covers the folder stored by chooseFolder, which therefore does not touch the
    // description itself.
    connect(&m_settings, &app::PersistedStore::changed, this, &SettingsDialog::refresh);
    refresh();
    setOpen(m_appState.showSettings());
}

// An unset folder and an empty one are shown alike.
void SettingsDialog::refresh()
{
    const auto dir = m_settings.workspaceDir();
    m_description->setText(
        dir && !dir->empty() ? QString::fromStdString(*dir) : QStringLiteral("No workspace selected"));
}

// Needs both callbacks from the constructor to be callable, as they are used without a check. A
// call made while an earlier choice is still in the picker or in setup returns at once, so two
// choices cannot overlap.
void SettingsDialog::chooseFolder()
{
    if (m_busy)
        return;
    m_busy = true;
    const Json options
        = { { "directory", true }, { "multiple", false }, { "title", "Select Workspace Folder" } };
    m_picker(options, [this](const Json& answer) {
        // An answer that is not a string, such as null, ends the choice with the folder and an
        // earlier error message left as they were.
        if (!answer.is_string()) {
            m_busy = false;
            return;
        }
        // Read before the new folder is stored; afterwards the store would hand back the new one
        // and there would be nothing to return to.
        const auto previous = m_settings.workspaceDir();
        m_error->hide();
        // Must come before m_setup, which gets no path and works from the stored folder.
        m_settings.setWorkspaceDir(answer.get<std::string>());
        // The previous and chosen folders are captured by value, as the setup may report after
        // this callback has returned.
        m_setup([this, previous, chosen = answer.get<std::string>()](std::optional<QString> error) {
            // Released on success and failure alike, so the button works again after an error.
            m_busy = false;
            if (!error)
                return;
            // A folder that cannot be set up is not kept: the previous one comes back.
            m_error->setText(
                QStringLiteral("Could not use %1: %2").arg(QString::fromStdString(chosen), *error));
            m_error->show();
            if (previous && !previous->empty()) {
                m_settings.setWorkspaceDir(*previous);
                // Storing the old path is followed by a second setup for it. If /b fails after /a,
                // the label names /b, the store returns to /a and /a is set up again. This result
                // is ignored, so the message about /b stays in view.
                m_setup([](std::optional<QString>) {});
            }
        });
    });
}

} // namespace brivo::ui
