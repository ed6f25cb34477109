/*
 * Turns the shortcut table into a scrolling grid of rows whose keys are drawn as chips. The
 * constructor builds the widgets once and records in m_rows which chips go with which commands, so
 * later refreshes just rewrite chip contents. The open state lives in the dialog store: the
 * dialog's own open changes are written there, and the store's change signal sets the dialog. When
 * the panel is placed, the column count is chosen for the current width and the key labels are
 * read again before the base class does its part.
 */
#include "app/ui/dialogs/KeyboardShortcutsDialog.h"

#include "app/core/AppStateStore.h"
#include "app/ui/dialogs/ShortcutTable.h"
#include "app/ui/icons/Icons.h"
#include "app/ui/kit/ScrollArea.h"
#include "app/ui/theme/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace brivo::ui {

KeyCap::KeyCap(const QString& text, const QString& iconName, int iconSize, QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("key-cap"));
    setAlignment(Qt::AlignCenter);
    // Keeps a chip visible as an empty box when its command has no key and the text is empty.
    setMinimumSize(20, 16);
    setContent(text, iconName, iconSize);
    // The colours are baked into the style and the picture; a theme change redraws them,
    // a hidden chip when it shows again.
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        // Several theme changes while the chip is hidden leave one flag set, so they cost a single
        // redraw in showEvent.
        m_themeChanged = !isVisible();
        if (!m_themeChanged)
            setContent(m_text, m_icon, m_iconSize);
    });
}

// Redraws before the base handler runs, so a chip hidden during a theme change does not appear in
// the old colours.
void KeyCap::showEvent(QShowEvent* event)
{
    if (m_themeChanged) {
        m_themeChanged = false;
        setContent(m_text, m_icon, m_iconSize);
    }
    QLabel::showEvent(event);
}

void KeyCap::setContent(const QString& text, const QString& iconName, int iconSize)
{
    // The arguments are kept because a theme change calls this method again with them. In that
    // case text and iconName refer to these very members, and the assignments are harmless
    // self-assignments.
    m_text = text;
    m_icon = iconName;
    m_iconSize = iconSize;
    const auto& c = currentColors();
    setStyleSheet(
        QStringLiteral("QLabel { font-size: 12px; color: %1; background: %2; border: 1px solid %3; "
                       "border-radius: 4px; padding: 0 2px; }")
            .arg(cssColor(withOpacity(c.mutedForeground, 80)), cssColor(c.secondary), cssColor(c.border)));
    // QLabel holds either text or a picture, and setting one drops the other, so a chip can change
    // between both kinds. chipText() reads m_text and is right in either case.
    if (iconName.isEmpty()) {
        setText(text);
        return;
    }
    // Text and icon in one picture: the icon sits right after the text.
    QFont f = font();
    // Must match the font-size in the style sheet above, or text drawn into a picture would differ
    // in size from that of plain text chips.
    f.setPixelSize(12);
    const QFontMetrics fm(f);
    const int textWidth = text.isEmpty() ? 0 : fm.horizontalAdvance(text);
    const qreal dpr = devicePixelRatioF();
    // The pixmap is sized in device pixels, and the ratio set on it lets the painter work in
    // logical ones. Text 30 wide with a 12 icon and a height of 15 gives 84 by 30 device pixels at
    // a ratio of 2.
    QPixmap pm(QSize(textWidth + iconSize, std::max(iconSize, fm.height())) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setFont(f);
    p.setPen(withOpacity(c.mutedForeground, 80));
    const int h = std::max(iconSize, fm.height());
    if (!text.isEmpty())
        p.drawText(QRect(0, 0, textWidth, h), Qt::AlignVCenter | Qt::AlignLeft, text);
    // Starts where the text ends and is centred vertically: a 12 icon in a height of 16 is drawn
    // at y = 2.
    p.drawPixmap(textWidth, (h - iconSize) / 2,
        icons::pixmap(iconName.toStdString(), iconSize, { withOpacity(c.mutedForeground, 80) }, dpr));
    p.end();
    setPixmap(pm);
}

KeyboardShortcutsDialog::KeyboardShortcutsDialog(QWidget* window, app::DialogStore& store,
    std::function<QString(const std::string&)> formattedKey,
    std::function<QString(const std::string&)> formatKeyDescriptor)
    : kit::Dialog(window)
    , m_formattedKey(std::move(formattedKey))
    , m_scroll(new kit::ScrollArea)
    , m_grid(new QWidget)
    , m_gridLayout(new QGridLayout(m_grid))
    , m_store(store)
{
    setObjectName(QStringLiteral("keyboard-shortcuts-dialog"));
    setTitle(QStringLiteral("Keyboard shortcuts"));
    titleLabel()->setStyleSheet(QStringLiteral("font-size: 14px;"));
    setMaxContentWidth(512);
    // The three modifier labels are read once here, so formatKeyDescriptor must be callable. It is
    // not stored, unlike m_formattedKey, which is called again on refresh and may be empty.
    m_mod = formatKeyDescriptor("mod");
    m_shift = formatKeyDescriptor("shift");
    m_alt = formatKeyDescriptor("alt");

    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(32);
    // Stacks are just collected in table order here; relayout puts them into the grid, which also
    // gives them their parent.
    for (const auto& stack : shortcutStacks()) {
        auto* stackWidget = new QWidget;
        auto* stackColumn = new QVBoxLayout(stackWidget);
        stackColumn->setContentsMargins(0, 0, 0, 0);
        stackColumn->setSpacing(16);
        for (const ShortcutGroupData& group : stack) {
            auto* groupWidget = new QWidget;
            groupWidget->setObjectName(QStringLiteral("shortcut-group"));
            // groupOrder reads the title back from this property.
            groupWidget->setProperty("title", QString::fromLatin1(group.title));
            auto* groupColumn = new QVBoxLayout(groupWidget);
            groupColumn->setContentsMargins(0, 0, 0, 0);
            groupColumn->setSpacing(4);
            auto* title = new QLabel(QString::fromLatin1(group.title));
            title->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 500;"));
            groupColumn->addWidget(title);
            groupColumn->addSpacing(4);
            for (const ShortcutRowData& data : group.rows) {
                Row row;
                row.title = QString::fromLatin1(data.title);
                auto* rowWidget = new QWidget;
                rowWidget->setObjectName(QStringLiteral("shortcut-row"));
                rowWidget->setProperty("title", row.title);
                auto* line = new QHBoxLayout(rowWidget);
                line->setContentsMargins(0, 0, 0, 0);
                line->setSpacing(4);
                auto* label = new QLabel(row.title);
                label->setProperty("slot", QStringLiteral("dialog-description"));
                label->setStyleSheet(QStringLiteral("font-size: 12px;"));
                line->addWidget(label, 1);
                for (const char* command : data.commands) {
                    if (!command)
                        break;
                    row.commands << command;
                    // Created empty and filled by refreshKeys. Command chips must be appended
                    // before the extra chip, because refreshKeys pairs commands[i] with chips[i].
                    // "Zoom in/out" has two commands, so chips 0 and 1 get key labels and chip 2
                    // keeps its fixed content.
                    auto* chip = new KeyCap;
                    row.chips << chip;
                    line->addWidget(chip);
                }
                if (data.hasExtra) {
                    QString text = data.extra.text ? QString::fromUtf8(data.extra.text) : QString();
                    if (data.extra.modifier) {
                        const std::string_view m = data.extra.modifier;
                        // A modifier replaces the literal text, and a word other than "mod" or
                        // "shift" gets the alt label.
                        text = m == "mod" ? m_mod : m == "shift" ? m_shift : m_alt;
                    }
                    auto* chip
                        = new KeyCap(text, data.extra.icon ? QString::fromLatin1(data.extra.icon) : QString(),
                            data.extra.iconSize);
                    row.chips << chip;
                    line->addWidget(chip);
                }
                groupColumn->addWidget(rowWidget);
                m_rows << row;
            }
            stackColumn->addWidget(groupWidget);
        }
        stackColumn->addStretch(1);
        m_stacks << stackWidget;
    }
    m_scroll->setObjectName(QStringLiteral("keyboard-shortcuts-scroll"));
    m_scroll->setFixedHeight(520);
    m_scroll->setFocusPolicy(Qt::TabFocus);
    m_scroll->setWidget(m_grid);
    body()->addWidget(m_scroll);

    onOpenChange = [this](bool open) { m_store.show(open); };
    connect(&m_store, &app::PersistedStore::changed, this, [this] { setOpen(m_store.isOpen()); });
    // m_columns starts at 0 and relayout picks at least 1, so this first call places the stacks.
    // The labels are filled next, and the dialog may open only after both.
    relayout(window->width());
    refreshKeys();
    setOpen(m_store.isOpen());
}

void KeyboardShortcutsDialog::refreshKeys()
{
    for (Row& row : m_rows)
        for (int i = 0; i < row.commands.size(); ++i)
            row.chips[i]->setContent(m_formattedKey ? m_formattedKey(row.commands[i]) : QString());
}

void KeyboardShortcutsDialog::relayout(int windowWidth)
{
    // A width of 800 gives two columns, with the stacks at (0,0), (0,1) and (1,0); 1024 puts all
    // three in one row.
    const int columns = windowWidth >= 1024 ? 3 : windowWidth >= 768 ? 2 : 1;
    setMaxContentWidth(windowWidth >= 768 ? 672 : 512);
    if (columns == m_columns)
        return;
    m_columns = columns;
    // All stacks leave the grid before one is placed again, so no cell holds two of them on the
    // way. removeWidget does not delete the widget.
    for (QWidget* stack : m_stacks)
        m_gridLayout->removeWidget(stack);
    for (int i = 0; i < m_stacks.size(); ++i)
        m_gridLayout->addWidget(m_stacks[i], i / columns, i % columns, Qt::AlignTop);
}

// Reading the labels here picks up key bindings changed since the last placement.
void KeyboardShortcutsDialog::placePanel()
{
    relayout(width());
    refreshKeys();
    kit::Dialog::placePanel();
}

QList<KeyCap*> KeyboardShortcutsDialog::chipsOf(const QString& title) const
{
    for (const Row& row : m_rows)
        if (row.title == title)
            return row.chips;
    return {};
}

QStringList KeyboardShortcutsDialog::groupOrder() const
{
    QStringList order;
    // The grid keeps its row and column counts when widgets are removed, so after a change of
    // layout some cells are empty and are skipped.
    for (int r = 0; r < m_gridLayout->rowCount(); ++r)
        for (int c = 0; c < m_gridLayout->columnCount(); ++c)
            if (QLayoutItem* item = m_gridLayout->itemAtPosition(r, c))
                for (QWidget* group :
                    item->widget()->findChildren<QWidget*>(QStringLiteral("shortcut-group")))
                    order << group->property("title").toString();
    return order;
}

} // namespace brivo::ui
