/*
 * Lays a rich-text surface over a box on the canvas and writes each edit straight back into the
 * shape. open() loads the text and starts the action; after that an edit goes from the surface's
 * onUpdate to apply(), which assigns it in a transaction, resolves constraints and lets
 * setStateFromShape() fit the widgets to the resulting box. m_state.textShape marks the editor as
 * open, so it must be set before apply() or placeToolbar() has any effect. Opening and closing
 * both raise m_generation, which voids work deferred by an earlier opening.
 */
#include "engine/view/TextInplaceEditor.h"

#include "engine/editor/Editor.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Text.h"
#include "engine/render/Coords.h"
#include "engine/render/CssColor.h"
#include "engine/render/shapes/ShapeTextMeasure.h"
#include "engine/render/text/RichText.h"
#include "engine/view/CanvasTextLayout.h"
#include "engine/view/FloatingPlacement.h"
#include "engine/view/InplaceAction.h"
#include "engine/view/InplaceBackdrop.h"
#include "engine/view/InplaceTriggers.h"
#include "engine/view/RichTextSurface.h"
#include "engine/view/TextSurfacePlacement.h"
#include "engine/view/ViewGeometry.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace brivo {

namespace {

constexpr double kToolbarDistance = 32;

// The transparent box over the shape: a press inside it edits, not closes.
class OverlayBox final : public QWidget {
public:
    OverlayBox(QWidget* parent, QWidget* focusTarget)
        : QWidget(parent)
        , m_focusTarget(focusTarget)
    {
        setObjectName(QStringLiteral("TextInplaceEditorBox"));
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    // Accepting the press keeps Qt from handing it on to the parent widget; the text surface takes
    // the focus instead.
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        m_focusTarget->setFocus(Qt::MouseFocusReason);
    }

private:
    QWidget* m_focusTarget;
};

// A list shorter than four entries is allowed: a missing side counts as 0, so { 8 } gives 8 at
// index 0 and 0 at index 2. Indices 0 and 2 are added to heights, 1 and 3 to widths.
double padAt(const std::vector<double>& padding, size_t i)
{
    return i < padding.size() ? padding[i] : 0;
}

} // namespace

TextInplaceEditor::TextInplaceEditor(QWidget* container)
    : QObject(container)
    , m_container(container)
{
    // Everything lies in the canvas's own widget, so its placement is in the canvas's
    // pixels wherever the canvas sits in the window.
    m_backdrop = new InplaceBackdrop(container);
    m_backdrop->onPress = [this] { close(); };
    m_surface = new RichTextSurface(container);
    // The surface has to exist by now, because the box keeps it as the widget to focus.
    m_box = new OverlayBox(container, m_surface);
    m_box->hide();
    m_surface->hide();
    // A QTextEdit paints in its viewport, so that is where its paint events can be filtered.
    m_surface->viewport()->installEventFilter(this);
    m_toolbarSlot = new QWidget(container);
    m_toolbarSlot->setObjectName(QStringLiteral("TextInplaceEditorToolbar"));
    m_toolbarSlot->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(m_toolbarSlot);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolbarSlot->hide();
    for (QWidget* own : { static_cast<QWidget*>(m_surface), m_box, m_toolbarSlot })
        m_backdrop->addOwnWidget(own);
    // The toolbar is placed after apply(), because it reads the corner that apply() has just
    // refreshed in m_state. Loading content does not come through here, which is why open() calls
    // apply() itself.
    m_surface->onUpdate = [this] {
        if (!isOpen())
            return;
        // The surface's own laid-out document where it has one: a long text is not copied for it.
        if (const Json* laidOut = m_surface->canvasLayout().laidOutDocument())
            apply(*laidOut);
        else
            apply(m_surface->getJSON());
        placeToolbar();
    };
    // Escape is consumed here and closes the editor; for other keys the false result leaves the
    // handling to the surface.
    m_surface->onKeyDown = [this](QKeyEvent& event) {
        if (event.key() != Qt::Key_Escape)
            return false;
        close();
        return true;
    };
}

TextInplaceEditor::~TextInplaceEditor() = default;

// A null shape gives false too, since dynamic_cast of a null pointer is null.
bool TextInplaceEditor::canEdit(const Shape* shape)
{
    const Box* box = dynamic_cast<const Box*>(shape);
    return box && box->textEditable;
}

// The surface exists from construction on, so the callback can run at once. An empty function only
// clears the stored one.
void TextInplaceEditor::setOnMount(std::function<void(RichTextSurface&)> onMount)
{
    m_onMount = std::move(onMount);
    if (m_onMount)
        m_onMount(*m_surface);
}

// The previous toolbar is detached, not deleted: it ends up without a parent, and its deletion is
// left to its supplier. The new one becomes a child of the slot through the layout.
void TextInplaceEditor::setToolbar(QWidget* toolbar)
{
    if (toolbar == m_toolbar)
        return;
    if (m_toolbar)
        m_toolbar->setParent(nullptr);
    m_toolbar = toolbar;
    if (toolbar) {
        m_toolbarSlot->layout()->addWidget(toolbar);
        toolbar->show();
    }
    m_toolbarSlot->adjustSize();
}

void TextInplaceEditor::setEditor(Editor* editor)
{
    if (editor == m_editor)
        return;
    // Must come before m_editor changes, since close() ends the running action on the editor it
    // was started with.
    close();
    m_editor = editor;
    // Editing is offered for each box that canEdit() accepts, but opening upon creation is limited
    // to Text shapes.
    m_triggers.connect(editor, this,
        { .canEdit = [](const Shape* shape) { return canEdit(shape); },
            .opensOnCreate = [](const Shape* shape) { return dynamic_cast<const Text*>(shape) != nullptr; },
            .open = [this](const ShapePtr& shape) { open(shape); },
            .generation = [this] { return m_generation; } });
}

// The checks come before close(), so a call refused for a null shape, a shape that is not a Box or
// a lacking page leaves a current opening untouched.
void TextInplaceEditor::open(const ShapePtr& shape)
{
    Box* box = dynamic_cast<Box*>(shape.get());
    if (!m_editor || !box || !m_editor->getCurrentPage())
        return;
    if (isOpen())
        close();
    ++m_generation;
    // Started before the apply() further down, so that its transaction already falls within the
    // action.
    m_action.start(*m_editor, *box);

    m_state.textShape = shape;
    m_state.scale = m_editor->getScale();
    // What the last opening left is neither restyled nor laid out again for nothing.
    m_surface->setContent(Json());
    const textLayout::TextShape text = boxTextShape(*box);
    richText::RunStyle style;
    style.base = text.font();
    style.scale = m_state.scale;
    Editor* editor = m_editor;
    // Holds the editor of this opening by value rather than reading m_editor later. A colour that
    // still does not parse after the canvas has resolved it is shown in black.
    style.resolveColor = [editor](const std::string& color) {
        return parseCssColor(editor->canvas.resolveColor(color)).value_or(QColor(Qt::black));
    };
    // Style and shape are set while the document is empty, so the real text is laid out with them
    // from the start.
    m_surface->setRunStyle(style);
    m_surface->canvasLayout().setShape(text, m_state.scale, {});
    m_surface->setContent(box->text);
    m_backdrop->cover();
    // Each raise() puts its widget above the ones raised before: the surface over the box, so that
    // presses on the text reach it, and the toolbar over both.
    m_box->show();
    m_box->raise();
    m_surface->show();
    m_surface->raise();
    if (m_toolbar) {
        m_toolbarSlot->show();
        m_toolbarSlot->raise();
    }
    m_surface->focusAt("all");
    // Writes the loaded text once, so that constraints are resolved and the widgets get their
    // geometry before any typing.
    apply(box->text);
    placeToolbar();

    // The number is copied so the deferred step can recognise its own opening: opened as 5 and
    // closed before the event loop runs, m_generation is 6 and the step does nothing. The captured
    // pointer keeps the shape alive until then.
    const int generation = m_generation;
    QTimer::singleShot(0, this, [this, shape, generation] {
        if (generation != m_generation || !isOpen())
            return;
        if (onOpen)
            onOpen(shape);
        m_surface->setFocus(Qt::OtherFocusReason);
    });
}

void TextInplaceEditor::apply(const Json& doc)
{
    if (!m_editor || !isOpen())
        return;
    std::shared_ptr<Page> page = m_editor->getCurrentPagePtr();
    if (!page)
        return;
    ShapePtr shape = m_state.textShape;
    // Constraints are resolved in the same transaction as the text, so a box sized by its text has
    // its new size when setStateFromShape() reads it.
    m_editor->transform.transact([&](Transaction& tx) {
        tx.assign(shape, "text", doc);
        m_editor->resolveConstraints(tx, page);
    });
    setStateFromShape();
}

// Copies the box's values into m_state, then places the overlay box and the surface. left and top
// are canvas pixels, while width, height and the text sizes stay in document units.
void TextInplaceEditor::setStateFromShape()
{
    Box* box = dynamic_cast<Box*>(m_state.textShape.get());
    if (!box || !m_editor)
        return;
    // The surface lays out its own document: a copy of a long text would be thrown away.
    const textLayout::TextShape text = boxTextShape(*box, BoxText::Left);
    CanvasTextLayout& layout = m_surface->canvasLayout();
    // The document's own change laid it out already unless the box changed.
    if (!layout.hasShape(text, m_state.scale))
        layout.setShape(text, m_state.scale, layout.origin());
    const textLayout::TextMeasure& m = layout.measure();
    const Rect r = getRectInDCS(m_editor->canvas, *box);
    m_state.padding = box->padding;
    m_state.alignItems = vertAlignToAlignItems(box->vertAlign);
    m_state.lineHeight = box->lineHeight;
    m_state.paragraphSpacing = box->paragraphSpacing;
    m_state.fontFamily = box->fontFamily;
    m_state.fontSize = box->fontSize;
    m_state.fontWeight = box->fontWeight;
    m_state.color = m_editor->canvas.resolveColor(box->fontColor);
    m_state.left = r[0][0];
    m_state.top = r[0][1];
    // The state grows with text that does not fit: a minWidth of 90 with 5 of padding on either
    // side measures 100, so a box 80 wide is covered as 100. The floor of 1 keeps the measured
    // width above zero.
    const double measuredWidth = std::max(m.minWidth + padAt(box->padding, 1) + padAt(box->padding, 3), 1.0);
    const double measuredHeight = m.height + padAt(box->padding, 0) + padAt(box->padding, 2);
    m_state.width = std::max(box->width, measuredWidth);
    m_state.height = std::max(box->height, measuredHeight);
    m_state.textWidth = m.width;
    m_state.textHeight = m.height;

    // The box covers the drawn shape at the zoom from its top-left corner;
    // the surface sits where the canvas draws the text, turned as the shape is.
    if (!m_container)
        return;
    const double s = m_state.scale;
    const QTransform turn = turnOnCanvas(m_editor->canvas, *box);
    const QRectF shapeRect(m_state.left, m_state.top, m_state.width * s, m_state.height * s);
    // A widget cannot be rotated, so the box takes the upright bounds of the turned shape, rounded
    // outwards to whole pixels.
    m_box->setGeometry(turn.mapRect(shapeRect).toAlignedRect());
    TextSurfacePlacement placement = placeTextSurface(text, m, m_editor->canvas);
    // What the surface covers: the box over the shape, and lines the canvas draws past it.
    const double overhang = std::max(0.0, m.minWidth - text.innerWidth);
    const Point textCorner
        = coords::gcs2dcs(m_editor->canvas, { text.innerLeft - overhang, textTop(text, m.height) });
    const QRectF lines(textCorner[0], textCorner[1], (text.innerWidth + 2 * overhang) * s,
        std::max(m.height, text.fontSize * text.lineHeight) * s);
    const QRectF cover = shapeRect.united(lines);
    clipTextSurface(placement, cover.toAlignedRect());
    // Read only after clipping, which moves the origin along with the rectangle's corner.
    layout.setOrigin(placement.origin);
    if (turn.isIdentity()) {
        // Clears the transform that an earlier turned shape may have left in the layout.
        layout.setViewTransform({});
        m_surface->setGeometry(placement.rect);
        return;
    }
    // In the surface's own pixels: its rectangle, grown to the size of the unturned document, then
    // cut back to the area to be covered.
    const QRectF plain
        = QRectF(QPointF(0, 0), QSizeF(placement.rect.size()).expandedTo(layout.plainDocumentSize()))
              .intersected(cover.translated(-placement.rect.topLeft()));
    // QTransform products apply from left to right: first shift to the canvas position, then turn.
    const QTransform toCanvas = QTransform::fromTranslate(placement.rect.left(), placement.rect.top()) * turn;
    const QRect turned = toCanvas.mapRect(plain).toAlignedRect();
    // The last shift brings the corner of the turned bounds to the widget's zero point: what falls
    // on (40, 30) in the canvas is shown at (0, 0) if the bounds begin there.
    layout.setViewTransform(toCanvas * QTransform::fromTranslate(-turned.left(), -turned.top()));
    m_surface->setGeometry(turned);
}

bool TextInplaceEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The text edit asks to repaint the caret and the selection where they would be
    // unturned; on a turned surface the whole of it is painted again.
    if (event->type() == QEvent::Paint && watched == m_surface->viewport()
        && !m_surface->canvasLayout().viewTransform().isIdentity()) {
        auto* paint = static_cast<QPaintEvent*>(event);
        if (!paint->region().contains(m_surface->viewport()->rect()))
            m_surface->viewport()->update();
    }
    return QObject::eventFilter(watched, event);
}

// Needs left and top from setStateFromShape(). The shape's width and height go in unscaled, with
// the zoom passed separately.
void TextInplaceEditor::placeToolbar()
{
    if (!m_editor || !isOpen() || !m_toolbar || !m_container)
        return;
    const Shape& shape = *m_state.textShape;
    const Rect rect { Point { m_state.left, m_state.top },
        Point { m_state.left + shape.width, m_state.top + shape.height } };
    // The slot's size enters the position, so it is brought up to date first.
    m_toolbarSlot->adjustSize();
    bool below = false;
    const Point p = floatingElementPosition(canvasLayoutSize(*m_editor), m_editor->getScale(),
        m_toolbarSlot->size(), rect, kToolbarDistance, &below);
    // floor() also rounds negative positions down: -0.5 becomes -1, where the cast alone would
    // give 0.
    m_toolbarSlot->move(static_cast<int>(std::floor(p[0])), static_cast<int>(std::floor(p[1])));
}

// Expects m_editor to be set and the edit action to have ended, since it starts an action of its
// own. Without a current page nothing is removed.
void TextInplaceEditor::removeShape(const ShapePtr& shape)
{
    // The editing action "delete": its own undo step, and the selection cleared.
    std::shared_ptr<Page> page = m_editor->getCurrentPagePtr();
    if (!page)
        return;
    m_editor->transform.startAction("delete");
    m_editor->transform.transact([&](Transaction& tx) {
        operations::deleteShapes(tx, m_editor->store.root, page, { shape });
        m_editor->resolveConstraints(tx, page);
    });
    m_editor->transform.endAction();
    m_editor->selection.deselectAll();
}

void TextInplaceEditor::close()
{
    if (!isOpen() || !m_editor) {
        m_state = State();
        return;
    }
    // This copy keeps the shape alive after its removal from the page and the reset of m_state.
    ShapePtr shape = m_state.textShape;
    ++m_generation;
    m_action.end(*m_editor);
    // A Text shape left with nothing but white space is deleted; other boxes may stay empty.
    if (dynamic_cast<Text*>(shape.get())
        && textLayout::trimWhiteSpace(textLayout::convertTextNodeToString(m_surface->getJSON())).empty())
        removeShape(shape);
    if (Box* box = dynamic_cast<Box*>(shape.get()))
        InplaceAction::showText(*m_editor, *box);
    m_editor->repaint();
    // From here on isOpen() is false, so a close() set off by hiding the widgets would return
    // early.
    m_state = State();
    // Asked before hide(), because a hidden widget loses the focus and the canvas would not get it
    // back.
    const bool hadFocus = m_surface->hasFocus();
    m_surface->hide();
    m_box->hide();
    m_toolbarSlot->hide();
    m_backdrop->hide();
    if (hadFocus)
        m_editor->focus();
}

} // namespace brivo
