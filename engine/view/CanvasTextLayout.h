#pragma once

// Lays out a QTextDocument as the canvas lays out the same rich text, and
// paints it through the same text drawing, so text does not move when an
// editor opens over a shape. Qt's lines are cut where the canvas layout cuts
// them and placed on its baselines; they serve the caret, selection and hit
// testing. Coordinates are widget pixels: document units times the scale,
// shifted by the origin.

#include "engine/render/text/QtFontMetrics.h"
#include "engine/render/text/TextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTransform>
#include <functional>

namespace brivo {

class CanvasTextLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    using ColorResolver = std::function<QColor(const std::string&)>;

    explicit CanvasTextLayout(QTextDocument* document);

    // shape.text is ignored: the document is laid out.
    void setShape(const textLayout::TextShape& shape, double scale, QPointF origin);
    // Moves the text without laying it out again.
    void setOrigin(QPointF origin);
    // Whether the shape lays out as the one in use (its text aside).
    bool hasShape(const textLayout::TextShape& shape, double scale) const;
    void setColorResolver(ColorResolver resolver) { m_resolve = std::move(resolver); }
    const textLayout::TextShape& shape() const { return m_shape; }
    double scale() const { return m_scale; }
    QPointF origin() const { return m_origin; }
    // The document's measure in document units, as the canvas measures it.
    const textLayout::TextMeasure& measure() const { return m_measure; }
    // Lays out every block again.
    void relayout();
    // The document as last laid out, while no change to it has come since; else null.
    const Json* laidOutDocument() const;
    // Where the laid out text goes in the widget: turned with a turned shape. Layout
    // coordinates stay unturned; painting and hit testing go through it.
    void setViewTransform(const QTransform& transform);
    const QTransform& viewTransform() const { return m_view; }
    // The document's size before the view transform.
    QSizeF plainDocumentSize() const;

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    struct LinePlace {
        double x = 0; // document units, from the inner box's left
        double top = 0;
        double height = 0;
        double baseline = 0;
        int length = 0; // UTF-16 units, the hard break included
        bool justify = false;
        double justifyWidth = 0;
    };
    struct ParagraphPlace {
        double x = 0;
        double top = 0;
        double width = 0;
        double height = 0;
        std::string align = "left";
        std::vector<LinePlace> lines;
        // Whether the block's lines are cut and placed the same, wherever the paragraph starts.
        bool sameLinesAs(const ParagraphPlace& other) const;
    };
    // Blocks meeting the characters [from, to] changed; others keep their
    // lines when their place is the same and are only moved.
    void relayout(int from, int to);
    struct PlacedBlock;
    void layoutBlock(const QTextBlock& block, const ParagraphPlace& place);
    // Cuts the lines of a block placed without them.
    void ensureLines(const QTextBlock& block) const;
    // Where a block laid out at place paints, in widget pixels.
    QRectF paintedRect(const ParagraphPlace& place) const;

    textLayout::TextShape m_shape;
    double m_scale = 1;
    QPointF m_origin;
    QTransform m_view;
    textLayout::TextMeasure m_measure;
    textLayout::QtFontMetrics m_metrics;
    ColorResolver m_resolve;
    QImage m_device; // 72 dpi, so point sizes are pixel sizes
    bool m_inLayout = false;
    bool m_laidOut = false;
    bool m_missedEdit = false; // a change came while laying out
    Json m_json; // the document laid out
    bool m_jsonFresh = false;
    // What the document was when laid out, for changes not yet reported.
    int m_jsonRevision = -1, m_jsonCharacters = -1, m_jsonBlocks = -1;
};

} // namespace brivo
