#pragma once

// The canvas the editor lives in: it owns the Editor, shows its backing
// image and hands every input event to the editor's input, which converts
// it. The editor's enabled flag is kept apart from QWidget::setEnabled, so
// a disabled editor still swallows wheel events.

#include "engine/editor/Editor.h"
#include "engine/editor/EditorHost.h"
#include "engine/editor/EditorOptions.h"

#include <QCursor>
#include <QWidget>
#include <map>
#include <memory>

namespace brivo {

class WidgetOverlayHost;

class CanvasWidget : public QWidget, public EditorHost {
    Q_OBJECT
public:
    explicit CanvasWidget(QWidget* parent = nullptr, EditorOptions options = createDefaultEditorOptions(),
        std::vector<EditorPlugin> plugins = {});
    ~CanvasWidget() override;

    Editor& editor() { return *editor_; }
    // The Qt cursor shown for a cursor text of the editor.
    QCursor cursorFor(const std::string& css) const;

    void focusCanvas() override;
    void setCanvasCursor(const std::string& cursor) override;
    void setCanvasOpacity(double opacity) override;
    void setCanvasSize(double width, double height) override;
    Point parentSize() const override;
    void canvasChanged() override;
    double devicePixelRatio() const override;
    bool inEditMode() const override;
    bool inModalDialog() const override;
    ShapeOverlayHost* overlayHost() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Asks the platform to repaint what changed since the image was last shown.
    void showChanges();
    // Takes the page changes of the last repaint into pendingScroll_ and pendingArea_.
    void notePageRepaint();
    // Widget pixels covering a region of device pixels.
    QRegion toWidget(const QRegion& device) const;

    std::unique_ptr<WidgetOverlayHost> overlay_;
    std::unique_ptr<Editor> editor_;
    double opacity_ = 1;
    bool showPending_ = false;
    bool repaintedWhole_ = false; // since the image was last shown
    // Since the image was last shown: how far the page scrolled, and what
    // was painted afresh, where it is now, in device pixels.
    QPoint pendingScroll_;
    QRegion pendingArea_;
    QRect shownOverlay_; // device bounds of the overlays last shown
    QSize shownSize_; // of the image last shown
    QImage shown_; // the backing image as last handed to the platform; null when unknown
    mutable std::map<std::pair<bool, int>, QCursor> angledCursors_;
};

} // namespace brivo
