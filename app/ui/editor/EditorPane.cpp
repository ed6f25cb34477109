/*
 * Joins the diagram editor to the application's stores, the properties panel and the toolbar.
 * Editor callbacks flow out to the stores: edits mark the document modified, tool and zoom changes
 * are recorded, and selections are delivered through the event queue. Store changes flow back as
 * view settings, the enabled switch and new panel input. Panel edits go to the tool's style preset
 * or to the selected shapes, whose changes are merged into undo steps. m_panelHeld,
 * m_settingSelection and m_selectionsPending decide when the panel may read the stores, so that it
 * does not show a half-finished change.
 */
#include "app/ui/editor/EditorPane.h"

#include "app/core/CoreStores.h"
#include "app/ui/editor/StylesStore.h"
#include "app/ui/editor/Toolbar.h"
#include "app/ui/helpers/Helpers.h"
#include "app/ui/kit/Slot.h"
#include "app/ui/menus/MenuContextHost.h"
#include "app/ui/properties/PropertiesPanel.h"
#include "app/ui/theme/Theme.h"
#include "engine/editor/Actions.h"
#include "engine/editor/Editor.h"
#include "engine/editor/ImageLoader.h"
#include "engine/editor/SelectionManager.h"
#include "engine/editor/ShapeFactory.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Image.h"
#include "engine/model/shapes/Page.h"
#include "engine/view/DiagramEditorComposite.h"
#include "engine/view/ImageFileDialog.h"
#include "engine/view/RichTextSurface.h"

#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QMimeDatabase>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <exception>

namespace brivo::ui {

namespace {

// Handlers of editor events log their own failures and drop the event.
template <class F> void guarded(const char* text, F&& f)
{
    // Stops exceptions derived from std::exception. What f did before it threw stays done, and the
    // rest of f is skipped.
    try {
        f();
    } catch (const std::exception& e) {
        qCritical("%s %s", text, e.what());
    }
}

bool isBoxFamily(const Shape& shape)
{
    return dynamic_cast<const Box*>(&shape) != nullptr;
}

// The one type all the shapes share; none for a mixed or empty list.
std::optional<std::string> commonType(const std::vector<ShapePtr>& shapes)
{
    if (shapes.empty())
        return std::nullopt;
    for (const ShapePtr& shape : shapes)
        if (shape->type != shapes.front()->type)
            return std::nullopt;
    return shapes.front()->type;
}

// The image chooser in the screen's own looks: kit buttons, fields and drop-downs, and
// lists framed like the panels around them.
void dressFileDialog(QFileDialog& dialog)
{
    if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
        for (QAbstractButton* button : box->buttons()) {
            kit::setSlot(button, "button");
            const bool accept = box->buttonRole(button) == QDialogButtonBox::AcceptRole;
            kit::setStyleProperty(button, "variant", accept ? "default" : "outline");
            kit::setStyleProperty(button, "sizeName", "sm");
        }
    }
    for (QToolButton* button : dialog.findChildren<QToolButton*>()) {
        kit::setSlot(button, "button");
        kit::setStyleProperty(button, "variant", "ghost");
        kit::setStyleProperty(button, "sizeName", "icon-sm");
    }
    // The line edit inside an editable drop-down is part of that drop-down and is not styled as a
    // field of its own.
    for (QLineEdit* field : dialog.findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(field->parentWidget()))
            kit::setSlot(field, "input");
    for (QComboBox* combo : dialog.findChildren<QComboBox*>())
        kit::setSlot(combo, "select-trigger");
    const ThemeColors& c = currentColors();
    // Writes #AARRGGBB, a form Qt style sheets accept, so translucent theme colours keep their
    // alpha.
    auto hex = [](const QColor& color) { return color.name(QColor::HexArgb); };
    dialog.setStyleSheet(QStringLiteral(
        "QAbstractItemView { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
        " selection-background-color: %4; selection-color: %5; outline: none; }"
        " QHeaderView::section { background: %1; color: %6; border: none;"
        " border-bottom: 1px solid %3; padding: 4px 8px; }")
                             .arg(hex(c.background), hex(c.foreground), hex(c.border), hex(c.accent),
                                 hex(c.accentForeground), hex(c.mutedForeground)));
}

} // namespace

EditorPane::EditorPane(
    app::CoreStores& stores, StylesStore& styles, app::CommandManager* commands, Hooks hooks, QWidget* parent)
    : QWidget(parent)
    , m_stores(stores)
    , m_styles(styles)
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("editor-pane"));
    setImageFileDialogDress(&dressFileDialog);
    m_composite = new DiagramEditorComposite(this);
    m_composite->setObjectName(QStringLiteral("diagram-editor"));
    m_contextMenu = new MenuContextHost(m_composite, &stores.menus, "context", commands);

    DiagramEditor& view = m_composite->diagramEditor();
    view.options = [](EditorOptions& options) {
        options.showDOM = false;
        options.showCreateConnectorController = false;
        options.blankColor = "$slate4";
        options.canvasColor = "$background";
        options.imageResize = ImageResize { 1, 1600, 1600 };
    };
    // Shared by edits, undo and redo, so undoing also marks the document modified. The menu update
    // is queued to run after the current edit has unwound, and is dropped if the pane is gone by
    // then.
    auto afterEdit = [this](const Action&) {
        m_stores.editor.setModified(true);
        if (m_hooks.tickAutoSaver)
            m_hooks.tickAutoSaver();
        QTimer::singleShot(0, this, [this] {
            if (m_hooks.updateMenu)
                m_hooks.updateMenu();
        });
    };
    view.onAction = afterEdit;
    view.onUndo = afterEdit;
    view.onRedo = afterEdit;
    view.onShapeInitialize = [this](const ShapePtr& shape) {
        if (shape)
            initializeShape(*shape);
    };
    view.onZoom = [this](double scale) { m_stores.editor.setScale(scale); };
    view.onActiveHandlerChange = [this](const std::string& id) {
        guarded("Error handling active handler change:", [&] {
            // The tool reaches the store before the selection is cleared, so a panel refresh
            // caused by the clearing already sees the new tool.
            m_stores.editor.setActiveHandler(id);
            if (m_editor)
                m_editor->selection.deselectAll();
        });
    };
    view.onActiveHandlerLockChange = [this](bool locked) {
        guarded("Error handling active handler lock change:", [&] {
            m_stores.editor.setActiveHandlerLock(locked);
            if (m_editor)
                m_editor->focus();
        });
    };
    view.onSelectionChange = [this](const std::vector<ShapePtr>& shapes) {
        std::vector<ShapePtr> copy = shapes;
        // A count rather than a flag, because a second selection may be queued before the first is
        // delivered. After that first delivery the count is 1, and refreshes from other changes
        // still wait. The list is copied as the caller's vector may be gone by then.
        ++m_selectionsPending;
        QTimer::singleShot(0, this, [this, copy = std::move(copy)]() mutable {
            --m_selectionsPending;
            setStoreSelection(std::move(copy));
            if (m_hooks.updateMenu)
                m_hooks.updateMenu();
        });
    };
    view.onFileDrop = [this](const FileDropEvent& drop) {
        guarded("Error handling file drop:", [&] {
            if (drop.dataTransfer)
                dropImage(*drop.dataTransfer, drop.event.point);
        });
    };
    // Keeps the surface for the open handler below, which does nothing until one has been mounted.
    m_composite->setOnTextInplaceEditorMount([this](RichTextSurface& surface) { m_richText = &surface; });
    m_composite->onTextInplaceEditorOpen = [this](const ShapePtr& shape) {
        guarded("Error handling text inplace editor open:", [&] {
            if (!m_editor || !m_richText || !shape)
                return;
            m_editor->selection.deselectAll();
            QString text = QString::fromStdString(m_richText->getText()).trimmed();
            // Text made of blanks alone counts as empty after trimming. Then the cursor is placed
            // and the box's own horizontal alignment is taken over; existing text is left alone.
            if (text.isEmpty()) {
                m_richText->focusAt("end");
                if (auto* box = dynamic_cast<Box*>(shape.get()))
                    m_richText->setTextAlign(box->horzAlign);
            }
        });
    };
    m_composite->onMount = [this](Editor& editor) {
        // m_editor is null until this point, which is why the other handlers test it first.
        m_editor = &editor;
        // The panel is built once the canvas has first shown shapes.
        if (auto* canvas = m_composite->findChild<QWidget*>(QStringLiteral("canvas")))
            canvas->installEventFilter(this);
        // The editor lives as long as the composite this pane owns.
        editor.onRefusal.addListener(
            [this](const std::string& reason) { refuse(QString::fromStdString(reason)); });
        syncEnabled();
        if (onMount)
            onMount(editor);
    };

    // One setting drives both the grid display and snapping to the grid. The direct call below is
    // needed because the signal reports later changes only.
    auto applySettings = [this] {
        const app::SettingsStore& settings = m_stores.settings;
        DiagramEditor& v = m_composite->diagramEditor();
        v.setShowGrid(settings.snapToGrid());
        v.setSnapToGrid(settings.snapToGrid());
        v.setSnapToObjects(settings.snapToObjects());
        v.setDarkMode(settings.darkMode());
    };
    connect(&stores.settings, &app::PersistedStore::changed, this, applySettings);
    applySettings();
    connect(&stores.editor, &app::PersistedStore::changed, this, &EditorPane::syncEnabled);

    PanelContext panelContext;
    panelContext.commands = commands;
    panelContext.keys = &stores.formattedKeys;
    panelContext.settings = &stores.settings;
    panelContext.isEditable = [this](const std::string& field) {
        // With no preset tool active each field can be edited; otherwise just the fields that the
        // tool's preset takes.
        const auto tool = presetTool();
        return !tool || StylesStore::takesStyleProp(tool, field);
    };
    m_panel = new PropertiesPanel(std::move(panelContext), this);
    m_panel->onChange = [this](const Json& props) { changeProps(props); };
    m_panel->onChangeEach = [this](const RecordChanges& changes) { changePropsEach(changes); };
    // The step is reset at the start and at the end of a gesture, so two drags in a row do not
    // merge into one undo step.
    m_panel->onGesture = [this](bool active) {
        m_inGesture = active;
        m_gestureStep.reset();
    };
    // Connected once m_panel exists, as refreshPanel uses it without a check.
    connect(&stores.editor, &app::PersistedStore::changed, this, &EditorPane::refreshPanel);
    connect(&styles, &app::PersistedStore::changed, this, &EditorPane::refreshPanel);

    // Takes the editor through a callback, so it can be built even while m_editor is still null.
    m_toolbar = new Toolbar(
        &stores.editor, &stores.formattedKeys, [this] { return m_editor; }, this);
    refreshPanel();
    placeOverlays();
}

// Decides where the panel reads and writes: a result means the tool's stored preset, no result
// means the selected shapes.
std::optional<std::string> EditorPane::presetTool() const
{
    const auto tool = m_stores.editor.activeHandler();
    if (tool && isStylePresetTool(*tool))
        return tool;
    return std::nullopt;
}

// Holds may nest. The inner one finds the flag set, puts it back to true when it ends and does not
// refresh; the outermost clears it and refreshes once.
EditorPane::PanelHold::PanelHold(EditorPane& pane)
    : m_pane(pane)
    , m_outer(pane.m_panelHeld)
{
    pane.m_panelHeld = true;
}

EditorPane::PanelHold::~PanelHold()
{
    m_pane.m_panelHeld = m_outer;
    // Guarded because an exception leaving a destructor would end the program.
    if (!m_outer)
        guarded("Error handling props change:", [this] { m_pane.refreshPanel(); });
}

// The flag marks notifications sent during setSelection, which lets refreshPanel through even
// while more selections are queued.
void EditorPane::setStoreSelection(std::vector<ShapePtr> shapes)
{
    m_settingSelection = true;
    m_stores.editor.setSelection(std::move(shapes));
    m_settingSelection = false;
}

void EditorPane::refreshPanel()
{
    // Read once when the change that holds it ends.
    if (m_panelHeld)
        return;
    // An edit notifies before the selection it makes reaches the store; the selection's
    // own refresh, waiting in the queue, reads the panel then.
    if (!m_settingSelection && m_selectionsPending > 0)
        return;
    PanelInput input;
    // An active preset tool gives the panel one JSON record, made of the tool's type and its
    // stored props, whatever is selected. Otherwise each selected shape is a record, and an empty
    // selection gives empty input.
    if (const auto tool = presetTool()) {
        Json preset = Json::object();
        preset["type"] = *tool;
        const Json props = m_styles.getStyleProps(*tool);
        for (auto it = props.begin(); it != props.end(); ++it)
            preset[it.key()] = *it;
        input.emplace_back(std::move(preset));
    } else {
        for (const ShapePtr& shape : m_stores.editor.selection())
            if (shape)
                input.emplace_back(shape);
    }
    m_panel->setInput(std::move(input), m_stores.editor.activeHandler());
}

// Applies props and folds the result into step when step is the newest undo entry. The first
// change of a drag finds step null and stores its action there; the second finds that action on
// top and merges into it. If another action has come on top meanwhile, a new step starts instead.
// The caller must have checked m_editor.
void EditorPane::updateShapes(
    const Json& props, const std::vector<ShapePtr>& shapes, std::shared_ptr<Action>& step)
{
    Transform& transform = m_editor->transform;
    const std::shared_ptr<Action> before = transform.undoHistory.get(0);
    m_editor->actions.update(props, shapes);
    const std::shared_ptr<Action> after = transform.undoHistory.get(0);
    // The same entry on top before and after means that no action was recorded, so there is
    // nothing to merge and step stays as it is.
    if (!after || after == before)
        return;
    if (step && before == step)
        transform.mergeAction();
    else
        step = after;
}

void EditorPane::changeProps(const Json& props)
{
    if (!m_editor)
        return;
    // The edit, the preset and the selection each notify: the panel is read once, after all.
    const PanelHold hold(*this);
    guarded("Error handling props change:", [&] {
        if (const auto tool = presetTool()) {
            // With a preset tool active just the preset changes; shapes on the canvas are left
            // alone.
            m_styles.setStyleProps(*tool, props);
            return;
        }
        std::vector<ShapePtr> shapes = m_editor->selection.getShapes();
        std::shared_ptr<Action> step;
        // In a gesture the member step lives on between calls, so a whole drag is undone at once.
        // Outside one, the fresh local pointer gives each change its own undo step.
        updateShapes(props, shapes, m_inGesture ? m_gestureStep : step);
        m_styles.setStyleProps(commonType(shapes), props);
        // Stores the selection directly instead of through the queue, so that it is in place
        // before the hold ends.
        setStoreSelection(shapes);
    });
}

void EditorPane::changePropsEach(const RecordChanges& changes)
{
    if (!m_editor || changes.empty())
        return;
    // Declared outside the guarded call, so the panel is read again even when an edit throws part
    // way.
    const PanelHold hold(*this);
    guarded("Error handling props change:", [&] {
        // The fields every record is given alike are a style the user applied to all.
        Json common = changes.front().second;
        // Keeps the fields on which all records agree: {a: 1, b: 2} and {a: 1, b: 3} leave {a: 1}.
        // erase returns the next position, so the loop must not advance by itself.
        for (const auto& [record, props] : changes)
            for (auto it = common.begin(); it != common.end();)
                it = props.contains(it.key()) && props[it.key()] == *it ? std::next(it) : common.erase(it);
        if (const auto tool = presetTool()) {
            m_styles.setStyleProps(*tool, changes.front().second);
            return;
        }
        std::vector<ShapePtr> shapes = m_editor->selection.getShapes();
        // One step is shared by the whole loop, so changing three shapes is undone as a single
        // step.
        std::shared_ptr<Action> step;
        for (const auto& [record, props] : changes) {
            const ShapePtr& shape = record.shape();
            // A record without a shape, or for a shape no longer selected, is passed over.
            if (shape && std::find(shapes.begin(), shapes.end(), shape) != shapes.end())
                updateShapes(props, { shape }, step);
        }
        m_styles.setStyleProps(commonType(shapes), common);
        setStoreSelection(shapes);
    });
}

// Gives a new shape the stored style of its type. A null value means no preference, and the shape
// keeps its own value.
void EditorPane::initializeShape(Shape& shape)
{
    guarded("Error handling shape initialization:", [&] {
        const Json props = m_styles.getStyleProps(shape.type);
        for (auto it = props.begin(); it != props.end(); ++it) {
            if (it->is_null())
                continue;
            try {
                shape.setField(it.key(), *it);
            } catch (const std::exception&) {
                // A field this type does not have stays out, as a plain assignment would leave it unused.
            }
        }
        // Comes after the loop so that it sees the stored style already applied, not the values
        // the shape was created with.
        if (isBoxFamily(shape))
            syncTextAlign(shape);
    });
}

// Takes exactly one local file of a supported image type; other drops are ignored without a
// message.
void EditorPane::dropImage(const QMimeData& data, const Point& point)
{
    if (!m_editor)
        return;
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return;
    const QString path = urls.front().toLocalFile();
    // The type is found from the file itself, not from what the drag claims, and is also written
    // into the ImageFile.
    const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
    static const QStringList supported = { "image/png", "image/jpeg", "image/webp", "image/svg+xml" };
    if (!supported.contains(mime))
        return;
    ImageFile file = ImageFile::fromPath(path);
    file.mimeType = mime;
    std::shared_ptr<Image> image;
    try {
        // An Error becomes a message for the user. Other exceptions pass on to the guarded drop
        // handler, which logs them. Nothing is inserted in either case.
        image = m_editor->factory.createImage(file, point);
    } catch (const Error& error) {
        refuse(QStringLiteral("Cannot drop the image: ") + QString::fromUtf8(error.what()));
        return;
    }
    m_editor->actions.insert(std::static_pointer_cast<Shape>(image));
}

// Shared by failed image drops and by the editor's own refusals; without a hook the reason goes to
// the log.
void EditorPane::refuse(const QString& reason)
{
    if (m_hooks.notifyError)
        m_hooks.notifyError(reason);
    else
        qWarning().noquote() << reason;
}

void EditorPane::syncEnabled()
{
    if (!m_editor)
        return;
    const app::Json& file = m_stores.editor.workingFile();
    if (!file.is_object())
        return;
    auto it = file.find("readonly");
    // A missing or non-boolean value counts as read-only, so editing is switched on only by an
    // explicit false.
    const bool readonly = it == file.end() || !it->is_boolean() || it->get<bool>();
    // Enabled and read-only should be opposites, so equal values mean the switch is out of date.
    // Testing first avoids setting it again on unrelated store changes.
    if (m_composite->diagramEditor().enabledSwitch() == readonly)
        m_composite->diagramEditor().setEnabledSwitch(!readonly);
}

void EditorPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

bool EditorPane::eventFilter(QObject* watched, QEvent* event)
{
    // Shapes to select on screen, and the frame that shows them painted: while the program
    // waits after it, the rows are built and styled, and the first selection only fills
    // their values. A blank page's panel is built when a tool first shows it.
    if (event->type() == QEvent::Paint && m_editor && m_editor->getCurrentPage()
        && !m_editor->getCurrentPage()->children.empty()) {
        // Removed on the first match so that the panel is prepared once. The queued call belongs
        // to m_panel and is dropped if the panel is destroyed first.
        watched->removeEventFilter(this);
        QTimer::singleShot(0, m_panel, [panel = m_panel] { panel->prepare(); });
    }
    return QWidget::eventFilter(watched, event);
}

// The pane has no layout: the composite fills it and the panel and toolbar float above, so this
// must run again on each resize.
void EditorPane::placeOverlays()
{
    m_composite->setGeometry(rect());
    m_panel->place(rect());
    const QSize hint = m_toolbar->sizeHint();
    const int h = hint.height();
    // Only the bar takes the pointer: the row is as wide as the bar, centred.
    const int w = m_toolbar->bar()->sizeHint().width();
    // Centred, 16 above the lower edge: in a pane of 1000 by 700, a bar of 400 by 40 is placed at
    // (300, 644).
    m_toolbar->setGeometry((width() - w) / 2, height() - 16 - h, w, h);
    m_toolbar->raise();
}

} // namespace brivo::ui
