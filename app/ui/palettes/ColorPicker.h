#pragma once

#include <QList>
#include <QWidget>
#include <functional>

namespace brivo::ui {

class ColorPalette;
class RgbColorEditor;
namespace kit {
class Tabs;
class TextField;
} // namespace kit

// The Basic, All and RGB tabs of a colour popover. Palette choices report tokens; the RGB
// tab reports lower-case hex. Opens on "Basic" every time it is shown.
class ColorPicker : public QWidget {
    Q_OBJECT
public:
    explicit ColorPicker(QWidget* parent = nullptr);

    void setDarkMode(bool dark);
    void setValue(const QString& value);
    QString value() const { return m_value; }

    std::function<void(const QString&)> onChange;

    kit::Tabs* tabs() const { return m_tabs; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showTab(const QString& tab);
    void choose(const QString& value);
    void showInEditor();

    bool m_dark = false;
    QString m_value;
    // The last colour the RGB editor reported: its own echo does not reset it.
    QString m_editorValue;
    kit::Tabs* m_tabs;
    ColorPalette* m_basic;
    ColorPalette* m_all;
    RgbColorEditor* m_editor;
    kit::TextField* m_field;
    QList<QWidget*> m_pages;
};

} // namespace brivo::ui
