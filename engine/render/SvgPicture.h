#pragma once

// SVG pictures come from documents, drops and the clipboard, written by someone else.
// The SVG reader opens whatever file an image or a style sheet names (a named pipe
// blocks it for good), so a picture could pull the user's own files into a document
// that is then shared. Every SVG picture is cleaned here before the reader sees it.

#include <QByteArray>
#include <optional>

namespace brivo {

// The SVG text with every reference to something outside the picture removed: hrefs that
// are neither data: addresses nor, where the reader looks up an element, "#id"; style
// sheet instructions; the document type with its entities; comments. SVG pictures inside
// data: addresses are cleaned the same way, and dropped when nested too deep or compressed.
// Nothing when the text is not well-formed XML. `removed`, when given, tells whether a
// reference, an instruction or the document type had to go.
std::optional<QByteArray> svgWithoutOutsideReferences(const QByteArray& svg, bool* removed = nullptr);

} // namespace brivo
