#pragma once

// Edits a frame's title in place: a one-line input over the title at the
// current zoom. Every change is written into the frame's "name" at once;
// everything from opening to closing is one "edit-text" action.

#include "engine/model/core.h"
#include "engine/model/shapes/Shape.h"
#include "engine/view/InplaceAction.h"
#include "engine/view/InplaceTriggers.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QWidget;

namespace brivo {

class Editor;
class Frame;
class InplaceBackdrop;
class TurnedLineInput;

struct FrameNameRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// A frame that shows its name as a title: not text-editable and without a
// "render" script.
bool canEditFrameName(const Shape* shape);

// The unscaled box, in the canvas widget's pixels, that covers the frame's
// title once scaled by the editor's zoom about its centre.
FrameNameRect getFrameNameRect(Editor& editor, const Frame& frame, const std::string& name);

class FrameNameInplaceEditor : public QObject {
    Q_OBJECT
public:
    struct State {
        std::shared_ptr<Frame> frameShape;
        std::string fontFamily;
        double fontSize = 16;
        double fontWeight = 400;
        std::string color;
        double scale = 1;
        FrameNameRect box;
    };

    explicit FrameNameInplaceEditor(QWidget* container);
    ~FrameNameInplaceEditor() override;

    void setEditor(Editor* editor);
    std::function<void(const ShapePtr&)> onOpen;

    void open(const ShapePtr& frame);
    void close();
    bool isOpen() const { return static_cast<bool>(m_state.frameShape); }
    const State& state() const { return m_state; }
    QLineEdit& input() const { return *m_input; }
    // What shows the input, turned as the frame is.
    TurnedLineInput& field() const { return *m_field; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(const std::string& name);

    QPointer<QWidget> m_container;
    Editor* m_editor = nullptr;
    State m_state;
    InplaceBackdrop* m_backdrop = nullptr;
    TurnedLineInput* m_field = nullptr;
    QLineEdit* m_input = nullptr;
    InplaceTriggers m_triggers;
    int m_generation = 0;
    InplaceAction m_action;
};

} // namespace brivo
