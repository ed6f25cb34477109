#include "engine/render/shapes/ShapeTextMeasure.h"

namespace brivo {

textLayout::TextShape toTextShape(const ShapeTextBox& box)
{
    textLayout::TextShape shape;
    shape.text = box.text;
    shape.fontFamily = box.fontFamily;
    shape.fontSize = box.fontSize;
    shape.fontColor = box.fontColor;
    shape.fontWeight = box.fontWeight;
    shape.fontStyle = box.fontStyle;
    shape.lineHeight = box.lineHeight;
    shape.paragraphSpacing = box.paragraphSpacing;
    shape.wordWrap = box.wordWrap;
    shape.vertAlign = box.vertAlign;
    shape.innerLeft = box.innerLeft;
    shape.innerTop = box.innerTop;
    shape.innerWidth = box.innerWidth;
    shape.innerHeight = box.innerHeight;
    shape.seed = box.seed;
    return shape;
}

ShapeCanvas::TextMeasure measureShapeText(textLayout::FontMetrics& metrics, const ShapeTextBox& box)
{
    const textLayout::TextShape shape = toTextShape(box);
    const textLayout::TextMeasure m = textLayout::measureText(metrics, shape, shape.text);
    return { m.width, m.minWidth, m.height };
}

} // namespace brivo
