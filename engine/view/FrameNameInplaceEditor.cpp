/*
 * Lets the user edit a frame's title in a line input laid over the drawn title. open() starts an
 * action and stores the frame, apply() writes each edit into the frame and lays the input out
 * again, and close() ends the action and clears the state. A stored frame is what marks a session
 * as open. A generation counter, raised on opening and closing, lets delayed callbacks recognise
 * that their session is over.
 */
#include "engine/view/FrameNameInplaceEditor.h"

#include "engine/editor/Editor.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Page.h"
#include "engine/render/Coords.h"
#include "engine/render/CssColor.h"
#include "engine/render/CssFont.h"
#include "engine/render/text/QtFontMetrics.h"
#include "engine/view/InplaceAction.h"
#include "engine/view/InplaceBackdrop.h"
#include "engine/view/TextSurfacePlacement.h"
#include "engine/view/TurnedLineInput.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <cmath>

namespace brivo {

bool canEditFrameName(const Shape* shape)
{
    // A null shape also fails this cast, so the answer for it is false.
    const Frame* frame = dynamic_cast<const Frame*>(shape);
    if (!frame || frame->textEditable)
        return false;
    const std::optional<std::string> script = frame->getScript("render");
    return !script || script->empty();
}

FrameNameRect getFrameNameRect(Editor& editor, const Frame& frame, const std::string& name)
{
    const std::string font
        = coords::toCssFont(frame.fontStyle, frame.fontWeight, frame.fontSize, frame.fontFamily);
    const ::brivo::TextMetric t = textLayout::measureAtReferenceSize(font, name);
    const double height = t.ascent + t.descent;
    // The title's box ends 2 units above the frame's top edge and rises from there by the measured
    // text height.
    const Point a0 = coords::gcs2dcs(editor.canvas, { frame.left, frame.top - height - 2 });
    const Point a1 = coords::gcs2dcs(editor.canvas, { frame.left + t.width, frame.top - 2 });
    const double c = editor.getScale();
    const double w = (a1[0] - a0[0]) / c;
    const double h = (a1[1] - a0[1]) / c;
    // Shifts the unscaled box so that scaling about its centre brings it back onto the title. At
    // zoom 2, a title drawn from x 100 to 200 gives w = 50 and left = 100 + 25 = 125; the box 125
    // to 175 doubled about 150 covers 100 to 200 again. An empty name still gets a width of 1.
    return { a0[0] - w * (1 - c) / 2, a0[1] - h * (1 - c) / 2, std::max(w, 1.0), h };
}

FrameNameInplaceEditor::FrameNameInplaceEditor(QWidget* container)
    : QObject(container)
    , m_container(container)
{
    // In the canvas's own widget, so the title's place is in the canvas's pixels.
    m_backdrop = new InplaceBackdrop(container);
    m_backdrop->onPress = [this] { close(); };
    m_field = new TurnedLineInput(container);
    m_field->hide();
    m_field->onPressBeside = [this] { close(); };
    m_input = &m_field->line();
    m_input->setObjectName(QStringLiteral("FrameNameInplaceEditor"));
    m_input->setFrame(false);
    m_input->setAttribute(Qt::WA_TranslucentBackground);
    m_input->setTextMargins(0, 0, 0, 0);
    m_input->setContentsMargins(0, 0, 0, 0);
    // The filter is how Escape and loss of focus reach this object.
    m_input->installEventFilter(this);
    m_backdrop->addOwnWidget(m_field);
    // textEdited fires for the user's edits but not for setText(), so loading the name in open()
    // does not write it back to the frame.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (isOpen())
            apply(text.toStdString());
    });
    connect(m_input, &QLineEdit::returnPressed, this, [this] { close(); });
}

FrameNameInplaceEditor::~FrameNameInplaceEditor() = default;

void FrameNameInplaceEditor::setEditor(Editor* editor)
{
    if (editor == m_editor)
        return;
    // The running session has to end on the old editor, because close() finishes its action
    // through m_editor.
    close();
    m_editor = editor;
    m_triggers.connect(editor, this,
        { .canEdit = [](const Shape* shape) { return canEditFrameName(shape); },
            .opensOnCreate = [](const Shape*) { return true; },
            .open = [this](const ShapePtr& shape) { open(shape); },
            .generation = {} });
}

void FrameNameInplaceEditor::open(const ShapePtr& shape)
{
    auto frame = std::dynamic_pointer_cast<Frame>(shape);
    if (!m_editor || !frame || !m_editor->getCurrentPage())
        return;
    if (isOpen())
        close();
    ++m_generation;
    m_action.start(*m_editor, *frame);
    // The frame is stored before apply(), which does nothing unless a session is open. The action
    // is already started, so the first transaction falls within it.
    m_state.frameShape = frame;
    apply(frame->name);
    m_backdrop->cover();
    m_field->show();
    m_field->raise();
    const int generation = m_generation;
    // Runs from the event loop, by which time the session may have been closed or replaced; the
    // generation captured here tells.
    QTimer::singleShot(0, this, [this, shape, generation] {
        if (generation != m_generation || !isOpen())
            return;
        if (onOpen)
            onOpen(shape);
        // Read after onOpen, so a name changed by that callback is the one shown.
        m_input->setText(QString::fromStdString(m_state.frameShape->name));
        QTimer::singleShot(0, this, [this, generation] {
            if (generation != m_generation || !isOpen())
                return;
            m_input->setFocus(Qt::OtherFocusReason);
            m_input->selectAll();
        });
    });
}

void FrameNameInplaceEditor::apply(const std::string& name)
{
    if (!m_editor || !isOpen())
        return;
    std::shared_ptr<Page> page = m_editor->getCurrentPagePtr();
    if (!page)
        return;
    std::shared_ptr<Frame> frame = m_state.frameShape;
    // The name and the constraint changes that follow from it share one transaction.
    m_editor->transform.transact([&](Transaction& tx) {
        tx.assign(frame, "name", name);
        m_editor->resolveConstraints(tx, page);
    });
    // Measured after the transaction, since resolving constraints may have moved the frame.
    const FrameNameRect b = getFrameNameRect(*m_editor, *frame, name);
    m_state.fontFamily = frame->fontFamily;
    m_state.fontSize = frame->fontSize;
    m_state.fontWeight = frame->fontWeight;
    m_state.color = m_editor->canvas.resolveColor(frame->fontColor);
    m_state.scale = m_editor->getScale();
    m_state.box = b;

    // Scaled about its centre, the box lies on the drawn title.
    const double c = m_state.scale;
    const double cx = b.left + b.width / 2;
    const double cy = b.top + b.height / 2;
    // For a box from 125 to 175 at zoom 2, the centre is 150 and the left edge 150 - 50 = 100,
    // where the title is drawn.
    const QPointF topLeft(cx - b.width * c / 2, cy - b.height * c / 2);
    if (!m_container)
        return;
    CssFont css;
    if (auto parsed = parseCssFont(
            coords::toCssFont(frame->fontStyle, frame->fontWeight, frame->fontSize * c, frame->fontFamily)))
        css = *parsed;
    QFont font = css.toQFont(m_input->logicalDpiY());
    // Converts zoomed pixels to points: size 16 at zoom 1.5 is 24 pixels, which at 96 dpi makes 18
    // points. The lower bounds keep the divisor and the point size above zero, as setPointSizeF
    // requires.
    font.setPointSizeF(std::max(0.5, frame->fontSize * c * 72.0 / std::max(1, m_input->logicalDpiY())));
    m_input->setFont(font);
    QPalette palette = m_input->palette();
    palette.setColor(QPalette::Text, parseCssColor(m_state.color).value_or(QColor(Qt::black)));
    palette.setColor(QPalette::Base, Qt::transparent);
    m_input->setPalette(palette);
    // A little room after the last letter keeps the caret visible.
    const int width = static_cast<int>(std::ceil(b.width * c)) + 2;
    // The position is rounded down and the size up, and the height is at least one pixel.
    const QRect plain(
        QPoint(static_cast<int>(std::floor(topLeft.x())), static_cast<int>(std::floor(topLeft.y()))),
        QSize(width, std::max(1, static_cast<int>(std::ceil(b.height * c)))));
    // The canvas draws the title in the frame's own turn.
    m_field->place(plain, turnOnCanvas(m_editor->canvas, *frame));
}

bool FrameNameInplaceEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && isOpen()) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Escape keeps the text typed so far, because each edit is already in the frame. The
            // key is consumed here and does not reach the input.
            close();
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            // Closing changes focus again, so it runs after this event.
            const int generation = m_generation;
            QTimer::singleShot(0, this, [this, generation] {
                // If the session was closed in the meantime, even with a new one opened since, the
                // counter has moved on and this late call leaves the new one alone.
                if (generation == m_generation)
                    close();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void FrameNameInplaceEditor::close()
{
    if (!isOpen() || !m_editor) {
        m_state = State();
        return;
    }
    // Makes the delayed callbacks of this session stale before anything else happens.
    ++m_generation;
    // Keeps the frame alive and reachable after m_state is cleared below.
    std::shared_ptr<Frame> frame = m_state.frameShape;
    m_action.end(*m_editor);
    InplaceAction::showText(*m_editor, *frame);
    m_editor->repaint();
    // Cleared before the field is hidden: hiding a focused input sends FocusOut, and the event
    // filter ignores it once no session is open.
    m_state = State();
    // Has to be read before hiding, which takes the focus away. The editor gets the focus only if
    // the input held it, so a widget the user moved to keeps it.
    const bool hadFocus = m_input->hasFocus();
    m_field->hide();
    m_backdrop->hide();
    if (hadFocus)
        m_editor->focus();
}

} // namespace brivo
