#pragma once

// List editing on the flat blocks of a QTextDocument holding rich text: an
// item's block carries the QTextList of its level, the item's further
// paragraphs and deeper lists follow it (see RichTextDocument.h).

class QTextBlock;
class QTextCursor;

namespace brivo::richText {

// Nests the item at the cursor one level deeper, under the item before it.
bool sinkListItem(QTextCursor& cursor);
// Lifts the item one level; from the outermost level out of the list.
bool liftListItem(QTextCursor& cursor);
// Puts the cursor's paragraph into a list one level below its own, joining
// a list of the same kind just before it. start is used by numbered lists.
void wrapInList(QTextCursor& cursor, bool bullet, int start = 1);
// In a list of that kind: out of it; in the other kind: the list changes kind.
void toggleList(QTextCursor& cursor, bool bullet);

} // namespace brivo::richText
