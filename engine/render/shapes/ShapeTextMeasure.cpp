/*
 * Fills the layout's TextShape either from a ShapeTextBox or from a Box, with one template for the
 * settings both share. Measuring goes through the same toTextShape that drawing uses, so a setting
 * added there reaches both.
 */
#include "engine/render/shapes/ShapeTextMeasure.h"

#include "engine/model/shapes/Box.h"

namespace brivo {

namespace {

// The settings a box and what it hands its canvas hold under the same names.
template <class Source> textLayout::TextShape textSettings(const Source& source)
{
    textLayout::TextShape shape;
    shape.fontFamily = source.fontFamily;
    shape.fontSize = source.fontSize;
    shape.fontColor = source.fontColor;
    shape.fontWeight = source.fontWeight;
    shape.fontStyle = source.fontStyle;
    shape.lineHeight = source.lineHeight;
    shape.paragraphSpacing = source.paragraphSpacing;
    shape.wordWrap = source.wordWrap;
    shape.vertAlign = source.vertAlign;
    return shape;
}

} // namespace

textLayout::TextShape toTextShape(const ShapeTextBox& box)
{
    textLayout::TextShape shape = textSettings(box);
    shape.text = box.text;
    shape.innerLeft = box.innerLeft;
    shape.innerTop = box.innerTop;
    shape.innerWidth = box.innerWidth;
    shape.innerHeight = box.innerHeight;
    shape.seed = box.seed;
    return shape;
}

textLayout::TextShape boxTextShape(const Box& box, BoxText text)
{
    textLayout::TextShape shape = textSettings(box);
    // With BoxText::Left the shape's text stays at its default, and the caller has to supply text
    // by other means.
    if (text == BoxText::Copied)
        shape.text = box.text;
    shape.innerLeft = box.innerLeft();
    shape.innerTop = box.innerTop();
    shape.innerWidth = box.innerWidth();
    shape.innerHeight = box.innerHeight();
    // A box without a memo seed gets the fixed seed 1, so repeated calls give the same shape.
    shape.seed = box.memoSeed.value_or(1);
    return shape;
}

ShapeCanvas::TextMeasure measureShapeText(textLayout::FontMetrics& metrics, const ShapeTextBox& box)
{
    const textLayout::TextShape shape = toTextShape(box);
    const textLayout::TextMeasure m = textLayout::measureText(metrics, shape, shape.text);
    // Filled by position: width, minWidth, height.
    return { m.width, m.minWidth, m.height };
}

} // namespace brivo
