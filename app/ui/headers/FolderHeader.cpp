/*
 * Builds the title bar shown with a folder, and the search field that takes the title's place when
 * the tag is "search". The constructor creates the lasting widgets once; after that setFolder is
 * the entry point, storing the folder, showing or hiding the two areas and having rebuildTitle
 * swap the title. Actions leave through the hooks or the command manager, either of which may be
 * unset, so the click handlers here test for them first. Answers that can arrive late go through a
 * QPointer, since the widget may be gone by then.
 */
#include "app/ui/headers/FolderHeader.h"

#include "app/core/CommandManager.h"
#include "app/ui/headers/HeaderButtons.h"
#include "app/ui/icons/Icons.h"
#include "app/ui/kit/DropdownMenu.h"
#include "app/ui/kit/Input.h"
#include "app/ui/menus/MenuContextHost.h"
#include "app/ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>

namespace brivo::ui {

namespace {

// The pixmap is rendered for the parent's device pixel ratio, so the icon suits a scaled screen.
// The parent must not be null, because it is asked for that ratio.
QLabel* iconLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(icons::pixmap(name, 16, {}, parent->devicePixelRatioF()));
    return label;
}

struct TagTitle {
    const char* tag;
    const char* icon;
    const char* text;
};

// Tags with a fixed title. rebuildTitle uses the matching row and skips the breadcrumb; "search"
// is absent because the search box stands in for a title.
constexpr TagTitle TAG_TITLES[] = {
    { "recents", "clock", "Recents" },
    { "favorites", "heart", "Favorites" },
    { "drafts", "folder-check", "Drafts" },
    { "trash", "trash-2", "Trash" },
};

constexpr int kHeight = 32;

} // namespace

SearchBox::SearchBox(Search search, QWidget* parent)
    : QWidget(parent)
    , m_search(std::move(search))
{
    setObjectName(QStringLiteral("search-box"));
    // The border and the magnifier take the new theme's colours.
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        // Setting the unchanged state again fetches the icon anew; update() then redraws the
        // border, whose colour paintEvent reads at that moment.
        setBusy(m_busy);
        update();
    });
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    m_icon = iconLabel("search", this);
    m_input = new kit::Input(this);
    m_input->setObjectName(QStringLiteral("search-input"));
    m_input->setPlaceholderText(QStringLiteral("Search..."));
    m_input->setFrame(false);
    // The box draws the border; the input is only its text, inside the box's border.
    m_input->setStyleSheet(QStringLiteral(
        "border: none; background: transparent; padding: 0; min-height: 0; max-height: 16777215;"));
    // One pixel is left above and below for the border: 32 - 2 = 30.
    m_input->setFixedHeight(kHeight - 2);
    row->addWidget(m_icon);
    row->addWidget(m_input);
    connect(m_input, &QLineEdit::returnPressed, this, [this] {
        // Enter is ignored while a search runs, so a box has at most one pending. The hook must
        // call done on failure too, as nothing else ends the busy state.
        if (m_busy || !m_search)
            return;
        setBusy(true);
        // done may run after the box is destroyed; the guarded pointer is then null and the call
        // does nothing.
        QPointer<SearchBox> self(this);
        m_search(m_input->text(), [self] {
            if (self)
                self->setBusy(false);
        });
    });
}

void SearchBox::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; taking the focus then would pull it from where the user left it.
    if (!event->spontaneous())
        m_input->setFocus(Qt::OtherFocusReason);
}

void SearchBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(currentColors().border, 1));
    painter.setBrush(Qt::NoBrush);
    // A 1 px pen is centred on its path, so the half pixel inset keeps the line inside the widget
    // and on whole pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void SearchBox::setBusy(bool busy)
{
    m_busy = busy;
    m_icon->setPixmap(icons::pixmap(busy ? "loader-circle" : "search", 16, {}, devicePixelRatioF()));
}

FolderHeader::FolderHeader(const TitleBarContext& ctx, app::MenuStore* menus, Hooks hooks, QWidget* parent)
    : TitleBar(ctx, parent)
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("folder-header"));
    // TitleBar starts with both areas holding presses back. Opening the left one lets a press on
    // the title reach the drag region; the right one stays closed, so a press between its buttons
    // does not move the window.
    setPropagateEvents(true, false);
    m_title = new QWidget(leftArea());
    m_title->setObjectName(QStringLiteral("folder-header-title"));
    auto* titleRow = new QHBoxLayout(m_title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(8);
    leftLayout()->addWidget(m_title);
    // Kept across folders so the typed text survives a visit elsewhere.
    m_searchBox = new SearchBox(m_hooks.search, leftArea());
    leftLayout()->addWidget(m_searchBox);

    m_rightRow = rightArea();
    m_emptyTrash = new kit::Button(QStringLiteral("Empty Trash"), rightArea());
    m_emptyTrash->setObjectName(QStringLiteral("Empty Trash"));
    m_emptyTrash->setVariant(QStringLiteral("outline"));
    m_emptyTrash->setSize(QStringLiteral("sm"));
    m_emptyTrash->setIconName(QStringLiteral("trash-2"));
    connect(m_emptyTrash, &QAbstractButton::clicked, this, [this] {
        if (!m_hooks.confirm)
            return;
        // The answer may come after this header is destroyed, hence the guarded pointer. The
        // command manager is looked up when the answer arrives, and a "no" does nothing.
        QPointer<FolderHeader> self(this);
        m_hooks.confirm(QStringLiteral("Remove all files in trash permanently?"),
            QStringLiteral("Empty Trash"), [self](bool yes) {
                if (yes && self && self->context().commands)
                    self->context().commands->execute("file:empty-trash");
            });
    });
    auto* newFile = headerIconButton(QStringLiteral("New File"), QStringLiteral("square-pen"), rightArea());
    connect(newFile, &QAbstractButton::clicked, this, [this] {
        if (!m_folder || !context().commands)
            return;
        // Pseudo-folders hold no documents: new files go to Drafts there.
        const bool pseudo
            = m_folder->tag == "search" || m_folder->tag == "recents" || m_folder->tag == "favorites";
        app::Json args = app::Json::object();
        // A real folder such as Drafts sends its own path; for a pseudo-folder the command gets an
        // empty object.
        if (!pseudo)
            args["basePath"] = m_folder->fullPath.toStdString();
        context().commands->execute("file:new", args);
    });
    auto* sortBy = headerIconButton(QStringLiteral("Sort By"), QStringLiteral("arrow-up-down"), rightArea());
    auto* sortMenu = new MenuDropdown(sortBy, menus, "sort", ctx.commands, MenuDropdown::Align::End);
    sortMenu->menu()->setFixedWidth(208);
    rightLayout()->addWidget(m_emptyTrash);
    rightLayout()->addWidget(newFile);
    rightLayout()->addWidget(sortBy);
    rightLayout()->addWidget(new DarkModeToggle(ctx.settings, ctx.commands, rightArea()));
    rightLayout()->addWidget(new MainMenuButton(menus, ctx.commands, rightArea()));
    // Must come after the widgets are made, since rebuildTitle touches the title, the search box
    // and Empty Trash. It leaves both areas hidden until a folder is set.
    setFolder(std::nullopt);
}

void FolderHeader::setFolder(const std::optional<HeaderFolder>& folder)
{
    // The layout count forces the first build: in the constructor nullopt equals nullopt, yet
    // nothing has been set up. The count is also 0 for search, so choosing search again merely
    // repeats the visibility settings.
    const bool same = folder == m_folder && m_title->layout()->count() > 0;
    m_folder = folder;
    leftArea()->setVisible(bool(folder));
    rightArea()->setVisible(bool(folder));
    if (!same)
        rebuildTitle();
}

void FolderHeader::rebuildTitle()
{
    QLayout* row = m_title->layout();
    // takeAt hands over the layout item but does not delete its widget, so both are deleted here;
    // otherwise the old labels would remain children of m_title.
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QString tag = m_folder ? m_folder->tag : QString();
    m_searchBox->setVisible(tag == "search");
    m_title->setVisible(tag != "search");
    m_emptyTrash->setVisible(tag == "trash");
    if (!m_folder || tag == "search")
        return;
    for (const TagTitle& t : TAG_TITLES) {
        if (tag == t.tag) {
            row->addWidget(iconLabel(t.icon, m_title));
            row->addWidget(new QLabel(QString::fromLatin1(t.text), m_title));
            return;
        }
    }
    // A folder whose tag is empty or not in the table gets the folder icon and one label per path
    // segment. Without the breadcrumb hook just the icon is shown.
    row->addWidget(iconLabel("folder", m_title));
    const QStringList segments = m_hooks.breadcrumb ? m_hooks.breadcrumb(m_folder->fullPath) : QStringList();
    for (const QString& segment : segments) {
        auto* item = new QLabel(segment, m_title);
        item->setObjectName(QStringLiteral("breadcrumb-item"));
        row->addWidget(item);
    }
}

} // namespace brivo::ui
