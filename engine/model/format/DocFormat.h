#pragma once

// The document JSON format: reading document text safely, upgrading older
// documents, repairing freshly read trees, and the engine's set-up.

#include "engine/model/Obj.h"

#include <optional>
#include <string_view>

namespace brivo {

class Doc;
class Store;

// Deepest nesting of arrays and objects a document text may have.
inline constexpr int MAX_JSON_DEPTH = 512;

// Parses document text. Fails with "Invalid JSON: <reason>" for text that
// does not parse and "Document nested too deeply" beyond MAX_JSON_DEPTH,
// checked before parsing so hostile input cannot exhaust the stack.
Json parseDocumentText(std::string_view text);

// Fails with "Document nested too deeply" as parseDocumentText does.
void checkDocumentNesting(std::string_view text);

// Reads document text into the store: the same objects, migration, repair
// and errors as store.fromJSON(parseDocumentText(text)), without a JSON value
// per key. On failure the store keeps its document. False when the text
// went the tree reader's way (older documents whose root migration rebuilds,
// integers beyond 64 bits, lone surrogate escapes, numbers past the double's
// range, text that does not parse).
bool loadDocumentText(Store& store, std::string_view text);

// Reads a document's JSON tree into the store: the same objects, migration,
// repair and errors as store.fromJSON of a migrated copy, straight from the
// tree. False, the store untouched, when the root's migration rebuilds the
// tree (older documents) or a class reads with a reader of its own.
bool loadDocumentTree(Store& store, const Json& json);

// From how many bytes a document text is read on several threads, and the
// least size of each piece. Tests set them small to read small texts so.
struct PieceSizes {
    size_t text = 0;
    size_t textPiece = 0;
};
void setPieceSizes(const PieceSizes& sizes);
PieceSizes pieceSizes();
// Reads so far that were read in pieces.
size_t readsInPieces();

// The tree parseDocumentText gives, parsed through the reader's tape; none
// when the text may read differently there (text that does not parse, a
// number -0, integers beyond 64 bits, lone surrogate escapes ...).
std::optional<Json> parseDocumentTape(std::string_view text);

// The text of toJsonText(root.toJSON(true)), written straight from the
// objects without building the JSON tree first. Every class whose JSON is
// its field table (every document class) writes this way.
std::string documentText(const Obj& root);

// Upgrades a document JSON in place and returns it.
Json& migrateDocJson(Json& json);

// Repairs a freshly built tree: connector anchors clamped into [0, 1],
// connector paths of fewer than two points rebuilt, missing parents set.
void repairDoc(Obj& root);

// Registers the shape types with the engine's instantiator and the
// migration and repair with every Store. Idempotent. A store then refuses
// JSON whose root is not a document with "Not a document".
void installDocumentFormat();

// A new document: a Doc holding one Page named "Page 1".
std::shared_ptr<Doc> newDocument();

// A plain text as a rich-text document: one paragraph per line.
Json convertStringToTextNode(const std::string& text, const std::string& textAlign = "left");

} // namespace brivo
