#include "app/ui/theme/StyleSheet.h"

#include "app/ui/theme/ThemeTokens.h"

#include <QRegularExpression>
#include <functional>
#include <stdexcept>

namespace brivo::ui {

namespace {

// Kit widgets carry their part name in the "slot" property and their looks in
// "variant"/"sizeName"; "@name@" stands for a theme colour, "@name/NN@" for it at NN %.
const char* const kTemplate = R"qss(
[slot="root"] { background: transparent; }

QToolTip { color: @primary-foreground@; background: @primary@; border: none; border-radius: 8px;
  padding: 6px 12px; font-size: 12px; }

[slot="button"] { border-radius: 8px; font-size: 14px; font-weight: 500; border: 1px solid transparent;
  padding: 0 16px; min-height: 34px; max-height: 34px; }
[slot="button"]:disabled { color: @disabled-text@; }
[slot="button"][variant="default"] { background: @primary@; color: @primary-foreground@; }
[slot="button"][variant="default"]:hover { background: @primary/90@; }
[slot="button"][variant="destructive"] { background: @destructive-fill@; color: #ffffff; }
[slot="button"][variant="destructive"]:hover { background: @destructive/90@; }
[slot="button"][variant="outline"] { background: @outline-fill@; border-color: @outline-border@; color: @foreground@; }
[slot="button"][variant="outline"]:hover { background: @outline-hover@; color: @accent-foreground@; }
[slot="button"][variant="secondary"] { background: @secondary@; color: @secondary-foreground@; }
[slot="button"][variant="secondary"]:hover { background: @secondary/80@; }
[slot="button"][variant="ghost"] { background: transparent; color: @foreground@; }
[slot="button"][variant="ghost"]:hover { background: @ghost-hover@; color: @accent-foreground@; }
[slot="button"][variant="link"] { background: transparent; color: @primary@; }
[slot="button"][variant="link"]:hover { text-decoration: underline; }
[slot="button"][sizeName="sm"] { min-height: 30px; max-height: 30px; padding: 0 12px; }
[slot="button"][sizeName="lg"] { min-height: 38px; max-height: 38px; padding: 0 24px; }
[slot="button"][sizeName="icon"] { min-width: 34px; max-width: 34px; padding: 0; }
[slot="button"][sizeName="icon-xs"] { min-height: 26px; max-height: 26px; min-width: 26px; max-width: 26px;
  padding: 0; border-radius: 6px; }
[slot="button"][sizeName="icon-sm"] { min-height: 30px; max-height: 30px; min-width: 30px; max-width: 30px; padding: 0; }
[slot="button"][sizeName="icon-lg"] { min-height: 38px; max-height: 38px; min-width: 38px; max-width: 38px; padding: 0; }
[slot="button"][focusRing="true"]:focus { border-color: @ring@; }

[slot="toggle"] { border-radius: 8px; font-size: 14px; font-weight: 500; background: transparent;
  border: 1px solid transparent; color: @foreground@; padding: 0 7px; min-height: 34px; max-height: 34px; min-width: 20px; }
[slot="toggle"]:hover { background: @muted@; color: @muted-foreground@; }
[slot="toggle"]:checked { background: @accent@; color: @accent-foreground@; }
[slot="toggle"][variant="outline"] { border-color: @input@; }
[slot="toggle"][variant="outline"]:hover { background: @accent@; }
[slot="toggle"][sizeName="xs"] { min-height: 26px; max-height: 26px; padding: 0 3px; border-radius: 6px; }
[slot="toggle"][sizeName="sm"] { min-height: 30px; max-height: 30px; padding: 0 5px; }
[slot="toggle"][sizeName="lg"] { min-height: 38px; max-height: 38px; padding: 0 9px; }

[slot="input"] { min-height: 34px; max-height: 34px; border-radius: 8px; border: 1px solid @input@;
  background: @field-fill@; padding: 0 11px; font-size: 14px; color: @foreground@;
  selection-background-color: @primary@; selection-color: @primary-foreground@; }
[slot="input"]:focus { border-color: @ring@; }
[slot="input"][invalid="true"] { border-color: @destructive@; }
[slot="text-field"] { min-height: 28px; max-height: 28px; border-radius: 8px; border: 1px solid transparent;
  background: @accent@; padding: 0 8px; font-size: 12px; color: @foreground@;
  selection-background-color: @primary@; selection-color: @primary-foreground@; }
[slot="text-field"]:focus { border-color: @ring@; }
[slot="text-field"][labelled="true"] { padding-left: 28px; }
[slot="number-field"] { min-height: 28px; max-height: 28px; border-radius: 6px; border: none;
  background: @accent@; padding: 0 4px; font-size: 12px; color: @foreground@;
  selection-background-color: @primary@; selection-color: @primary-foreground@; }
[slot="number-field"][labelled="true"] { padding-left: 24px; }
[slot="number-field"][trailing="true"] { padding-right: 28px; }
[slot="text-field-label"] { font-size: 12px; color: @muted-foreground@; background: transparent; }
[slot="number-field-label"] { font-size: 12px; color: @muted-foreground/70@; background: transparent; }
[slot="number-field-unit"] { font-size: 12px; color: @muted-foreground@; background: transparent; }
[slot="number-field-presets"] { border: none; background: transparent; padding: 0; }

[slot="checkbox"] { spacing: 8px; color: @foreground@; font-size: 14px; }

[slot="label"] { font-size: 14px; font-weight: 500; color: @foreground@; background: transparent; }
[slot="label"]:disabled { color: @disabled-text@; }
[slot="separator"] { background: @border@; border: none; }

[slot="tabs-list"] { background: @muted@; border-radius: 10px; }
[slot="tabs-trigger"] { border-radius: 8px; border: 1px solid transparent; padding: 0 8px;
  font-size: 14px; font-weight: 500; color: @tab-text@; background: transparent; min-height: 27px; max-height: 27px; }
[slot="tabs-trigger"]:checked { background: @tab-active@; border-color: @tab-active-border@; color: @foreground@; }
[slot="tabs-trigger"]:disabled { color: @disabled-text@; }

[slot="scroll-area"] { background: transparent; border: none; }
[slot="scroll-area"] > QWidget > QWidget { background: transparent; }
[slot="scroll-area"] QScrollBar:vertical { width: 10px; background: transparent; margin: 0; padding: 1px;
  border-left: 1px solid transparent; }
[slot="scroll-area"] QScrollBar:horizontal { height: 10px; background: transparent; margin: 0; padding: 1px;
  border-top: 1px solid transparent; }
[slot="scroll-area"] QScrollBar::handle { background: @border-solid@; border-radius: 4px; min-height: 20px; min-width: 20px; }
[slot="scroll-area"] QScrollBar[shown="false"]::handle { background: transparent; }
[slot="scroll-area"] QScrollBar::add-line, [slot="scroll-area"] QScrollBar::sub-line { width: 0; height: 0; }
[slot="scroll-area"] QScrollBar::add-page, [slot="scroll-area"] QScrollBar::sub-page { background: transparent; }

[slot="breadcrumb-list"] QLabel, [slot="breadcrumb-item"] { font-size: 14px; color: @muted-foreground@; }

[slot="dialog-overlay"], [slot="sheet-overlay"] { background: @overlay@; }
[slot="dialog-content"], [slot="sheet-content"] { background: @background@; border: 1px solid @border@;
  border-radius: 10px; color: @foreground@; }
[slot="sheet-content"] { border-radius: 0; }
[slot="dialog-title"] { font-size: 18px; font-weight: 500; color: @foreground@; }
[slot="sheet-title"] { font-size: 16px; font-weight: 600; color: @foreground@; }
[slot="dialog-description"], [slot="sheet-description"] { font-size: 14px; color: @muted-foreground@; }
[slot="dialog-close"] { border: none; border-radius: 2px; background: transparent; }

[slot="popover-content"] { background: @popover@; color: @popover-foreground@; border: 1px solid @border@;
  border-radius: 8px; }

[slot="select-trigger"] { border: 1px solid @input@; border-radius: 10px; background: @field-fill@;
  padding: 0 8px 0 10px; font-size: 14px; color: @foreground@; min-height: 30px; max-height: 30px; }
[slot="select-trigger"][sizeName="sm"] { min-height: 26px; max-height: 26px; border-radius: 8px; }
[slot="select-trigger"]::drop-down { border: none; width: 20px; }
[slot="select-trigger"] QAbstractItemView { background: @popover@; color: @popover-foreground@;
  border: 1px solid @border@; border-radius: 10px; padding: 4px; outline: none;
  selection-background-color: @accent@; selection-color: @accent-foreground@; }

QMenu { background: @popover@; color: @popover-foreground@; border: 1px solid @border@; border-radius: 8px;
  padding: 4px; font-size: 14px; }
QMenu::item { padding: 6px 24px 6px 8px; border-radius: 6px; }
QMenu::item:selected { background: @accent@; color: @accent-foreground@; }
QMenu::item:disabled { color: @disabled-popover-text@; }
QMenu::separator { height: 1px; background: @border@; margin: 4px -4px; }
QMenu::indicator { width: 14px; height: 14px; left: 8px; }
QMenu[slot="dropdown-menu-content"][checkable="true"]::item,
QMenu[slot="context-menu-content"][checkable="true"]::item { padding-left: 32px; }

[slot="file-entry-tree-node-item"] { border: 2px solid transparent; border-radius: 8px; background: transparent; }
[slot="file-entry-tree-node-item"]:hover, [slot="file-entry-tree-node-item"][selected="true"] {
  background: @sidebar-accent@; }
[slot="file-entry-tree-node-item"] QLabel { font-size: 14px; color: @sidebar-foreground@; background: transparent; }
[slot="file-entry-tree-node-item"][selected="true"] QLabel { color: @sidebar-accent-foreground@; }
[slot="file-entry-tree-node-item"][ring="true"] { border-color: @accent-foreground/25@; }
[slot="file-entry-tree-node-item"] QLineEdit { font-size: 14px; border: none; background: transparent; padding: 0;
  color: @sidebar-foreground@; }
[slot="file-entry-tree-node-item"] QToolButton { border: none; background: transparent; }

[slot="file-card"] { border: 1px solid @border/75@; border-radius: 8px; background: @background@; }
[slot="file-card"]:hover { border-color: @accent-foreground/25@; }
[slot="file-card"][selected="true"] { border: 2px solid @accent-foreground/25@; }
[slot="file-card-thumbnail"] { background: @background@; border-top-left-radius: 7px; border-top-right-radius: 7px; }
[slot="file-card-thumbnail"][failed="true"] { background: @sidebar@; }
[slot="file-card-info"] { background: @sidebar@; border-bottom-left-radius: 7px; border-bottom-right-radius: 7px; }
[slot="file-card-name"] { font-size: 14px; color: @accent-foreground@; background: transparent; }
[slot="file-card-name-field"] { font-size: 14px; color: @accent-foreground@; border: none; background: transparent; padding: 0; }
[slot="file-card-time"] { font-size: 12px; color: @muted-foreground/75@; background: transparent; }
[slot="file-grid-empty"] { font-size: 14px; color: @muted-foreground/50@; background: transparent; }
[slot="custom-drag-image"] { font-size: 14px; color: @foreground@; background: @background@; border: 1px solid @border@;
  border-radius: 8px; padding: 12px 24px; }

[slot="toast"] { background: @popover@; color: @popover-foreground@; border: 1px solid @border@; border-radius: 8px; }
[slot="toast-text"] { font-size: 13px; font-weight: 500; color: @popover-foreground@; background: transparent; }
[slot="toast-description"] { font-size: 12px; color: @muted-foreground@; background: transparent; }

[slot="sidebar-container"], [slot="sidebar-inner"] { background: @sidebar@; color: @sidebar-foreground@; }
[slot="sidebar-container"][side="left"] { border-right: 1px solid @sidebar-border@; }
[slot="sidebar-container"][side="right"] { border-left: 1px solid @sidebar-border@; }
[slot="sidebar-inset"] { background: @background@; }
[slot="sidebar-inner"] QAbstractScrollArea, [slot="sidebar-inner"] QAbstractScrollArea > QWidget,
[slot="sidebar-inner"] QAbstractScrollArea > QWidget > QWidget { background: transparent; }
#settings-pages { border-top-left-radius: 9px; border-bottom-left-radius: 9px; }
#settings-section-header { border-bottom: 1px solid @border@; }
[slot="sidebar-group-label"] { font-size: 12px; color: @sidebar-foreground/50@; padding: 0 8px;
  min-height: 32px; max-height: 32px; background: transparent; }
[slot="sidebar-group-action"] { border: none; border-radius: 8px; background: transparent;
  min-width: 20px; max-width: 20px; min-height: 20px; max-height: 20px; padding: 0; }
[slot="sidebar-group-action"]:hover { background: @sidebar-accent@; }
[slot="sidebar-menu-button"] { border: none; border-radius: 8px; background: transparent; text-align: left;
  padding: 0 8px; font-size: 14px; color: @sidebar-foreground@; min-height: 32px; max-height: 32px; }
[slot="sidebar-menu-button"]:hover, [slot="sidebar-menu-button"][active="true"] {
  background: @sidebar-accent@; color: @sidebar-accent-foreground@; }
[slot="sidebar-menu-button"][sizeName="sm"] { min-height: 28px; max-height: 28px; font-size: 12px; }
[slot="sidebar-menu-button"][sizeName="lg"] { min-height: 48px; max-height: 48px; }
[slot="sidebar-menu-button"][variant="outline"] { background: @background@; }
)qss";

// The Qt class every widget that carries a part is an instance of. A rule whose widget is named
// by its part alone is tried on every widget of the window each time one is styled; naming the
// class as well lets the style engine try it only on widgets of that class.
const std::pair<const char*, const char*> kPartClasses[] = {
    { "root", "QWidget" },
    { "button", "QAbstractButton" },
    { "toggle", "QAbstractButton" },
    { "input", "QLineEdit" },
    { "text-field", "QLineEdit" },
    { "number-field", "QLineEdit" },
    { "text-field-label", "QLabel" },
    { "number-field-label", "QLabel" },
    { "number-field-unit", "QLabel" },
    { "number-field-presets", "QAbstractButton" },
    { "checkbox", "QAbstractButton" },
    { "label", "QLabel" },
    { "separator", "QFrame" },
    { "tabs-list", "QFrame" },
    { "tabs-trigger", "QAbstractButton" },
    { "scroll-area", "QAbstractScrollArea" },
    { "breadcrumb-item", "QWidget" },
    { "dialog-overlay", "QWidget" },
    { "sheet-overlay", "QWidget" },
    { "dialog-content", "QFrame" },
    { "sheet-content", "QFrame" },
    { "dialog-title", "QLabel" },
    { "sheet-title", "QLabel" },
    { "dialog-description", "QLabel" },
    { "sheet-description", "QLabel" },
    { "dialog-close", "QAbstractButton" },
    { "popover-content", "QFrame" },
    { "select-trigger", "QComboBox" },
    { "file-entry-tree-node-item", "QWidget" },
    { "file-card", "QFrame" },
    { "file-card-thumbnail", "QWidget" },
    { "file-card-info", "QWidget" },
    { "file-card-name", "QLabel" },
    { "file-card-name-field", "QLineEdit" },
    { "file-card-time", "QLabel" },
    { "file-grid-empty", "QLabel" },
    { "custom-drag-image", "QLabel" },
    { "toast", "QWidget" },
    { "toast-text", "QLabel" },
    { "toast-description", "QLabel" },
    { "sidebar-container", "QWidget" },
    { "sidebar-inner", "QWidget" },
    { "sidebar-inset", "QWidget" },
    { "sidebar-group-label", "QLabel" },
    { "sidebar-group-action", "QAbstractButton" },
    { "sidebar-menu-button", "QWidget" },
};

// `selector` with the class of its part in front of the part, where it names the widget by its
// part alone. Every such rule gains the same one class, so the cascade keeps its order.
QString withPartClass(QStringView selector)
{
    const QString s = selector.trimmed().toString();
    qsizetype start = s.size();
    while (start > 0 && !s[start - 1].isSpace() && s[start - 1] != QLatin1Char('>'))
        --start;
    static const QString partAttribute = QStringLiteral("[slot=\"");
    if (!QStringView(s).mid(start).startsWith(partAttribute))
        return s;
    const qsizetype nameStart = start + partAttribute.size();
    const QString part = s.mid(nameStart, s.indexOf(QLatin1Char('"'), nameStart) - nameStart);
    const QString widgetClass = partWidgetClass(part);
    if (widgetClass.isEmpty())
        throw std::logic_error("No widget class for the part " + part.toStdString());
    return s.left(start) + widgetClass + s.mid(start);
}

// `source` with the selectors of each rule replaced by what `map` makes of each; `rules` counts
// the rules.
QString mapSelectors(
    const QString& source, const std::function<QString(QStringView)>& map, int* rules = nullptr)
{
    QString out;
    qsizetype at = 0;
    while (true) {
        const qsizetype open = source.indexOf(QLatin1Char('{'), at);
        if (open < 0)
            break;
        const qsizetype close = source.indexOf(QLatin1Char('}'), open);
        if (rules)
            ++*rules;
        QStringList selectors;
        for (const QStringView selector : QStringView(source).mid(at, open - at).split(QLatin1Char(',')))
            selectors << map(selector);
        out += selectors.join(QStringLiteral(", ")) + QLatin1Char(' ');
        out += QStringView(source).mid(open, close + 1 - open);
        out += QLatin1Char('\n');
        at = close + 1;
    }
    return out;
}

const QString& classedTemplate()
{
    static const QString classed = mapSelectors(QString::fromUtf8(kTemplate), withPartClass);
    return classed;
}

// Values that differ between the themes beyond the plain variables.
QColor derived(const QString& name, const ThemeColors& t, bool dark)
{
    if (name == "destructive-fill")
        return dark ? withOpacity(t.destructive, 60) : t.destructive;
    if (name == "outline-fill")
        return dark ? withOpacity(t.input, 30) : t.background;
    if (name == "outline-border")
        return dark ? t.input : t.border;
    if (name == "outline-hover")
        return dark ? withOpacity(t.input, 50) : t.accent;
    if (name == "ghost-hover")
        return dark ? withOpacity(t.accent, 50) : t.accent;
    if (name == "field-fill")
        return dark ? withOpacity(t.input, 30) : QColor(Qt::transparent);
    if (name == "tab-text")
        return dark ? t.mutedForeground : t.foreground;
    if (name == "tab-active")
        return dark ? withOpacity(t.input, 30) : t.background;
    if (name == "tab-active-border")
        return dark ? t.input : QColor(Qt::transparent);
    if (name == "disabled-text")
        return withOpacity(t.foreground, 50);
    if (name == "disabled-popover-text")
        return withOpacity(t.popoverForeground, 50);
    if (name == "overlay")
        return fixedColors().overlay;
    if (name == "border-solid") {
        // A scroll thumb must stay visible where the border colour is translucent.
        return dark ? withOpacity(QColor(255, 255, 255), 25) : t.border;
    }
    return {};
}

} // namespace

namespace {

QString fill(const QString& source, bool dark)
{
    const ThemeColors& t = themeColors(dark);
    static const QRegularExpression placeholder(QStringLiteral("@([a-z0-9-]+)(?:/([0-9]+))?@"));
    QString out;
    qsizetype last = 0;
    auto it = placeholder.globalMatch(source);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(source).mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        QColor color;
        if (auto themed = t.byName(name.toStdString()))
            color = *themed;
        else
            color = derived(name, t, dark);
        if (!color.isValid())
            throw std::logic_error("Unknown theme colour " + name.toStdString());
        if (!m.captured(2).isEmpty())
            color = withOpacity(color, m.captured(2).toInt());
        out += cssColor(color);
        last = m.capturedEnd();
    }
    out += QStringView(source).mid(last);
    return out;
}

// `selector` narrowed to widgets at or under one carrying the dark theme property: either an
// ancestor carries it or the outermost widget the selector names does (a window itself).
QString darkForms(QStringView selector)
{
    const QString attribute = QStringLiteral("[%1=\"dark\"]").arg(QString::fromLatin1(kThemeProperty));
    const QString s = selector.trimmed().toString();
    qsizetype firstEnd = 0;
    while (firstEnd < s.size() && !s[firstEnd].isSpace())
        ++firstEnd;
    // Pseudo-states and sub-controls end a compound; the attribute goes before them.
    qsizetype insertAt = s.indexOf(QLatin1Char(':'));
    if (insertAt < 0 || insertAt > firstEnd)
        insertAt = firstEnd;
    QString own = s;
    own.insert(insertAt, attribute);
    return attribute + QLatin1Char(' ') + s + QStringLiteral(", ") + own;
}

} // namespace

QString partWidgetClass(const QString& part)
{
    for (const auto& [name, widgetClass] : kPartClasses)
        if (part == QLatin1String(name))
            return QString::fromLatin1(widgetClass);
    return {};
}

QString buildStyleSheet(bool dark)
{
    return fill(classedTemplate(), dark);
}

QString buildThemedStyleSheet()
{
    // Every rule comes again for the dark theme, one attribute more specific and later, so
    // that under a dark window the dark twin of whichever light rule wins takes over and the
    // cascade is the dark sheet's own. Twins of colourless rules too: without them a twin
    // would outrank a light rule it should lose to.
    const QString& source = classedTemplate();
    int rules = 0;
    const QString twins = mapSelectors(source, darkForms, &rules);
    rules *= 2;
    // The style engine ranks rules of equal specificity by their place, counted in a byte.
    if (rules >= 256)
        throw std::logic_error("The themed style sheet has too many rules");
    return fill(source, false) + fill(twins, true);
}

} // namespace brivo::ui
