#pragma once

// Edits a box's text where it is drawn: a rich-text surface laid exactly
// over the shape at the current zoom. Every change is written into the
// shape's "text" at once, so constraints and automatic sizing follow the
// typing; everything from opening to closing is one "edit-text" action.

#include "engine/model/core.h"
#include "engine/model/shapes/Shape.h"
#include "engine/view/InplaceAction.h"
#include "engine/view/InplaceTriggers.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace brivo {

class Editor;
class InplaceBackdrop;
class RichTextSurface;

class TextInplaceEditor : public QObject {
    Q_OBJECT
public:
    struct State {
        ShapePtr textShape;
        std::vector<double> padding { 0, 0, 0, 0 };
        std::string alignItems = "start";
        double lineHeight = 1.2;
        double paragraphSpacing = 1;
        std::string fontFamily;
        double fontSize = 16;
        double fontWeight = 400;
        std::string color;
        double scale = 1;
        double left = 0;
        double top = 0;
        double width = 0;
        double height = 0;
        double textWidth = 0;
        double textHeight = 0;
    };

    // container holds the canvas; its pixels are the canvas's.
    explicit TextInplaceEditor(QWidget* container);
    ~TextInplaceEditor() override;

    void setEditor(Editor* editor);
    Editor* editor() const { return m_editor; }
    void setToolbar(QWidget* toolbar);
    // Called with the rich-text editor now and whenever it is replaced.
    void setOnMount(std::function<void(RichTextSurface&)> onMount);
    // Called 0 ms after each opening.
    std::function<void(const ShapePtr&)> onOpen;

    // A box whose text is editable.
    static bool canEdit(const Shape* shape);
    // Opens over the shape (closing another one first); nothing without a current page.
    void open(const ShapePtr& shape);
    void close();
    bool isOpen() const { return static_cast<bool>(m_state.textShape); }
    const State& state() const { return m_state; }
    RichTextSurface& surface() const { return *m_surface; }
    QWidget* overlayBox() const { return m_box; }
    QWidget* toolbarSlot() const { return m_toolbarSlot; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(const Json& doc);
    void setStateFromShape();
    void placeToolbar();
    void removeShape(const ShapePtr& shape);

    QPointer<QWidget> m_container;
    Editor* m_editor = nullptr;
    State m_state;
    InplaceBackdrop* m_backdrop = nullptr;
    QWidget* m_box = nullptr;
    RichTextSurface* m_surface = nullptr;
    QWidget* m_toolbarSlot = nullptr;
    QWidget* m_toolbar = nullptr;
    std::function<void(RichTextSurface&)> m_onMount;
    InplaceTriggers m_triggers;
    int m_generation = 0; // tells deferred steps whether their opening still stands
    InplaceAction m_action;
};

} // namespace brivo
