#include "app/ui/palettes/ColorPicker.h"

#include "app/ui/kit/Tabs.h"
#include "app/ui/kit/TextField.h"
#include "app/ui/palettes/ColorPalette.h"
#include "app/ui/palettes/ColorSwatch.h"
#include "app/ui/palettes/ColorValue.h"
#include "app/ui/palettes/RgbColorEditor.h"
#include "engine/render/CssColor.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace brivo::ui {
namespace {

// A page that centres `content` with 8 px above and below.
QWidget* centred(QWidget* content)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    column->addWidget(content, 0, Qt::AlignHCenter);
    return page;
}

} // namespace

ColorPicker::ColorPicker(QWidget* parent)
    : QWidget(parent)
    , m_tabs(new kit::Tabs(this))
    , m_basic(new ColorPalette)
    , m_all(new ColorPalette)
    , m_editor(new RgbColorEditor)
    , m_field(new kit::TextField)
{
    setObjectName(QStringLiteral("color-picker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_tabs);

    m_basic->setObjectName(QStringLiteral("basic-palette"));
    m_basic->setPalette(BASIC_PALETTE);
    m_all->setObjectName(QStringLiteral("all-palette"));
    m_all->setSpacing(0);
    m_all->setItemStyle([](ColorSwatch& s) {
        s.setFixedSize(16, 16);
        s.setRadius(0);
        s.setHoverOutline(true);
    });
    m_all->setPalette(ALL_PALETTE);
    m_basic->onClick = [this](const QString& token) { choose(token); };
    m_all->onClick = [this](const QString& token) { choose(token); };

    auto* rgb = new QWidget;
    auto* rgbColumn = new QVBoxLayout(rgb);
    rgbColumn->setContentsMargins(0, 0, 0, 0);
    rgbColumn->setSpacing(0);
    rgbColumn->addWidget(centred(m_editor));
    m_field->setObjectName(QStringLiteral("color-text"));
    rgbColumn->addWidget(m_field);
    m_editor->onChange = [this](const QString& hex) {
        m_editorValue = hex;
        choose(hex);
    };
    m_field->onChange = [this](const QString& text) { choose(parseTypedColor(text).value_or(m_value)); };

    // Only the shown page takes room, so the popover fits each tab.
    const std::pair<const char*, QWidget*> pages[]
        = { { "basic", centred(m_basic) }, { "all", centred(m_all) }, { "rgb", rgb } };
    for (const auto& [tab, page] : pages) {
        page->setObjectName(QStringLiteral("%1-page").arg(QLatin1String(tab)));
        column->addWidget(page);
        m_pages.append(page);
    }
    m_tabs->addTab(QStringLiteral("basic"), QStringLiteral("Basic"));
    m_tabs->addTab(QStringLiteral("all"), QStringLiteral("All"));
    m_tabs->addTab(QStringLiteral("rgb"), QStringLiteral("RGB"));
    m_tabs->setStyleSheet(QStringLiteral("[slot=\"tabs-trigger\"] { font-size: 12px; }"));
    m_tabs->onValueChange = [this](const QString& tab) { showTab(tab); };
    showTab(QStringLiteral("basic"));
    showInEditor();
}

void ColorPicker::setDarkMode(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    m_basic->setDarkMode(dark);
    m_all->setDarkMode(dark);
    if (isColorToken(m_value))
        showInEditor();
}

void ColorPicker::setValue(const QString& value)
{
    if (value == m_value)
        return;
    m_value = value;
    // The field reads and shows CSS colours; the transparent token is the keyword the
    // field itself takes for it.
    m_field->setValue(value == QLatin1String("$transparent") ? QStringLiteral("transparent") : value);
    if (value != m_editorValue)
        showInEditor();
}

void ColorPicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    showTab(QStringLiteral("basic"));
}

void ColorPicker::showTab(const QString& tab)
{
    m_tabs->setValue(tab);
    for (QWidget* page : m_pages)
        page->setVisible(page->objectName() == tab + QLatin1String("-page"));
    // A popup holding the picker follows the height of the tab.
    QWidget* popup = window();
    if (popup != this && popup->windowType() == Qt::Popup) {
        layout()->activate();
        popup->adjustSize();
    }
}

void ColorPicker::choose(const QString& value)
{
    if (onChange)
        onChange(value);
}

// A token or a CSS colour starts the editor from the colour it shows, so moving only the
// hue or the opacity keeps the rest of that colour.
void ColorPicker::showInEditor()
{
    m_editorValue.clear();
    QColor start(0, 0, 0);
    if (isColorToken(m_value))
        start = resolveColorValue(m_value, m_dark);
    else if (const auto css = parseCssColor(m_value.toStdString()))
        start = *css;
    m_editor->setColor(start);
}

} // namespace brivo::ui
