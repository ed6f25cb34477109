#pragma once

// The rich-text JSON of a box's "text" held in a QTextDocument, losslessly.
// Paragraphs are blocks; a list item's first paragraph is a block of a
// QTextList (one list per level, the level in its indent); further
// paragraphs of an item are blocks marked as its continuation. The JSON of
// marks and attributes rides in user properties, so what Qt cannot show
// (mark order, colour tokens, null attributes) survives the trip; the Qt
// formats only show it.

#include "engine/model/core.h"
#include "engine/render/text/TextLayout.h"

#include <QColor>
#include <QTextFormat>
#include <functional>
#include <string>
#include <string_view>

class QTextBlock;
class QTextCharFormat;
class QTextDocument;
class QTextList;

namespace brivo::richText {

enum Property : int {
    MarksProperty = QTextFormat::UserProperty + 0x4100, // char: the run's "marks" as JSON text
    ParagraphAttrsProperty, // block: the paragraph's "attrs" as JSON text
    EmptyContentProperty, // block: the paragraph had "content": []
    ContinuationProperty, // block: level of the list item it continues
    ListAttrsProperty, // list: the list's "attrs" as JSON text
};

// How runs are shown: the shape's font, the zoom, and colour tokens resolved.
struct RunStyle {
    textLayout::FontSettings base;
    double scale = 1;
    std::function<QColor(const std::string&)> resolveColor;
};

void setDocumentJson(QTextDocument& document, const Json& doc, const RunStyle& style);
Json documentJson(const QTextDocument& document);

// Marks as stored on a run (null when the run has none).
Json runMarks(const QTextCharFormat& format);
// A format showing the marks over the base font; the marks ride along.
QTextCharFormat runFormat(const Json& marks, const RunStyle& style);
// Shows every run again, e.g. after the base font changed.
void restyleDocument(QTextDocument& document, const RunStyle& style);

// 0 for a paragraph outside lists; the list's level or the continued item's level.
int blockLevel(const QTextBlock& block);
bool isListBlock(const QTextBlock& block);
bool isBulletList(const QTextList& list);
// An ordered list's first number (1 when its attributes give none).
int listStart(const QTextList& list);

Json paragraphAttrs(const QTextBlock& block); // null when absent

// The "textStyle" colour as read from an element's style: a "var(--colors-X)"
// reference becomes the token "$X"; quotes are dropped.
std::string colorFromStyle(std::string_view cssColor);
// The style text a run's attribute is written as ("" for null).
std::string styleForTextStyle(std::string_view attribute, const Json& value);

} // namespace brivo::richText
