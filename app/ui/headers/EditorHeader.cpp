/*
 * Builds the editor's title bar and keeps it in step with the editor store. On the left are Back,
 * a lock, the editable file name and a modified dot; on the right are file, export, zoom, theme
 * and menu controls. Most clicks become commands, while Back calls a hook supplied by the owner.
 * The store's changed signal runs refresh(), which derives the visible state anew from the working
 * file, its path, the scale and the modified flag. Without a store the header still works, showing
 * 100% and a read-only look.
 */
#include "app/ui/headers/EditorHeader.h"

#include "app/core/CommandManager.h"
#include "app/core/EditorStore.h"
#include "app/ui/files/EditableLabel.h"
#include "app/ui/headers/HeaderButtons.h"
#include "app/ui/icons/Icons.h"
#include "app/ui/menus/MenuContextHost.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>

namespace brivo::ui {

// Milliseconds between a click on Back and the hook; static, so one value applies to all headers.
int EditorHeader::backDelayMs = 300;

namespace {

// Takes what follows the last slash or backslash and drops a trailing ".brivo", which is 6
// characters: "C:\docs\plan.brivo" becomes "plan". The match is case-sensitive, so "plan.BRIVO"
// keeps its ending.
QString defaultFileName(const QString& fullPath)
{
    QString base = fullPath.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    if (base.endsWith(QLatin1String(".brivo")))
        base.chop(6);
    return base;
}

void setOpacity(QWidget* widget, double opacity)
{
    // At full opacity the effect is removed, and Qt deletes it, so the widget paints directly
    // again. Below that, an existing effect is reused.
    if (opacity >= 1) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

} // namespace

EditorHeader::EditorHeader(const TitleBarContext& ctx, app::EditorStore* editorStore, app::MenuStore* menus,
    Hooks hooks, QWidget* parent)
    : TitleBar(ctx, parent)
    , m_editorStore(editorStore)
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("editor-header"));
    // refresh() calls this hook without testing it, so it must be filled before the first refresh.
    if (!m_hooks.fileNameOf)
        m_hooks.fileNameOf = defaultFileName;
    leftLayout()->setContentsMargins(-8, 0, 0, 0);
    m_back = headerIconButton(QStringLiteral("Back"), QStringLiteral("chevron-left"), leftArea());
    leftLayout()->addWidget(m_back);
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        // The working file is tested when the delay ends, not at the click, so a file closed in
        // between means no call. Having this as the timer's context drops the call if the header
        // is destroyed first.
        QTimer::singleShot(backDelayMs, this, [this] {
            if (m_editorStore && !m_editorStore->workingFile().is_null() && m_hooks.back)
                m_hooks.back();
        });
    });

    m_nameRow = new QWidget(leftArea());
    m_nameRow->setObjectName(QStringLiteral("editor-header-name-row"));
    auto* row = new QHBoxLayout(m_nameRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_lock = new QLabel(m_nameRow);
    m_lock->setObjectName(QStringLiteral("editor-header-lock"));
    m_lock->setPixmap(icons::pixmap("lock", 16, {}, devicePixelRatioF()));
    m_name = new EditableLabel(m_nameRow);
    m_name->setObjectName(QStringLiteral("editor-header-name"));
    m_name->onValueChange = [this](const QString& text) {
        if (!m_editorStore || !context().commands)
            return;
        // The path is read when the name is committed, so the rename applies to the file open at
        // that moment.
        const auto path = m_editorStore->workingFilePath();
        if (!path)
            return;
        context().commands->execute(
            "file:rename", app::Json { { "filePath", *path }, { "newName", text.toStdString() } });
    };
    m_modified = new QLabel(QStringLiteral(" •"), m_nameRow);
    m_modified->setObjectName(QStringLiteral("editor-header-modified"));
    row->addWidget(m_lock);
    row->addWidget(m_name);
    row->addWidget(m_modified);
    leftLayout()->addWidget(m_nameRow);

    auto* newFile = headerIconButton(QStringLiteral("New File"), QStringLiteral("square-pen"), rightArea());
    connect(newFile, &QAbstractButton::clicked, this, [this] {
        if (context().commands)
            context().commands->execute("file:new");
    });
    auto* exportImage
        = headerIconButton(QStringLiteral("Export Image"), QStringLiteral("download"), rightArea());
    connect(exportImage, &QAbstractButton::clicked, this, [this] {
        if (context().commands)
            context().commands->execute("view:show-export-image-dialog");
    });
    m_zoom = new kit::Button(QString(), rightArea());
    m_zoom->setObjectName(QStringLiteral("Zoom"));
    m_zoom->setVariant(QStringLiteral("ghost"));
    m_zoom->setSize(QStringLiteral("sm"));
    m_zoom->setIconName(QStringLiteral("chevron-down"));
    // Right-to-left layout places the chevron after the zoom text.
    m_zoom->setLayoutDirection(Qt::RightToLeft);
    m_zoom->setIconSize(QSize(14, 14));
    m_zoomMenu = new MenuDropdown(m_zoom, menus, "view", ctx.commands, MenuDropdown::Align::End);
    rightLayout()->addWidget(newFile);
    rightLayout()->addWidget(exportImage);
    rightLayout()->addWidget(m_zoom);
    rightLayout()->addWidget(new DarkModeToggle(ctx.settings, ctx.commands, rightArea()));
    rightLayout()->addWidget(new MainMenuButton(menus, ctx.commands, rightArea()));

    if (editorStore)
        connect(editorStore, &app::PersistedStore::changed, this, &EditorHeader::refresh);
    refresh();
}

// Adding 0.5 before floor rounds to the nearest whole percent: a scale of 0.666 gives 66.6, then
// 67.1, and shows as 67%.
QString EditorHeader::zoomText() const
{
    const double scale = m_editorStore ? m_editorStore->scale() : 1;
    return QString::number(static_cast<long long>(std::floor(scale * 100 + 0.5))) + '%';
}

// Editing needs an explicit boolean false under "readonly". No store, a working file that is not
// an object, a missing key or a value of another type all count as read-only.
bool EditorHeader::isReadOnly() const
{
    if (!m_editorStore)
        return true;
    const app::Json& file = m_editorStore->workingFile();
    if (!file.is_object())
        return true;
    auto it = file.find("readonly");
    return it == file.end() || !it->is_boolean() || it->get<bool>();
}

void EditorHeader::refresh()
{
    m_zoom->setText(zoomText());
    const bool modified = m_editorStore && m_editorStore->modified();
    m_modified->setVisible(modified);
    const bool readOnly = isReadOnly();
    m_lock->setVisible(readOnly);
    // Siblings rather than nested effects: Qt paints nested opacity effects unreliably.
    setOpacity(m_back, readOnly ? 0.5 : 1);
    // The dimming is only visual and leaves Back clickable; renaming is blocked by setEditable()
    // below.
    setOpacity(m_nameRow, readOnly ? 0.25 : 1);
    m_name->setEditable(!readOnly);
    const auto path = m_editorStore ? m_editorStore->workingFilePath() : std::nullopt;
    const QString shown = path ? QString::fromStdString(*path) : QString();
    // The store also signals for changes that leave the path alone, such as zoom. The label is set
    // only when the path differs, so those do not overwrite its text.
    if (shown != m_shownPath) {
        m_shownPath = shown;
        m_name->setValue(shown.isEmpty() ? QString() : m_hooks.fileNameOf(shown));
    }
}

} // namespace brivo::ui
