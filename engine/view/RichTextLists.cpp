/*
 * Edits list structure in a QTextDocument, where nesting is a level on each block rather than a
 * tree. An edit gathers the blocks that belong to the item at the cursor, shifts them by one
 * level, then takes the item out of its list and puts it in another list or outside lists. Range
 * and level are read before the first change, because the changes alter what blockLevel gives. An
 * edit block around these steps lets one undo take them back together.
 */
#include "engine/view/RichTextLists.h"

#include "engine/view/RichTextDocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <set>
#include <vector>

namespace brivo::richText {

namespace {

// The item's block and what belongs to it: its further paragraphs and deeper lists.
std::vector<QTextBlock> itemRange(const QTextBlock& item)
{
    std::vector<QTextBlock> range { item };
    const int level = blockLevel(item);
    for (QTextBlock b = item.next(); b.isValid(); b = b.next()) {
        const int l = blockLevel(b);
        // A list block at the same level is the next item and ends the range, while a plain block
        // at that level is a further paragraph and stays in. With levels 1 (item), 1 (paragraph),
        // 2 (item), 1 (item) the range is the first three blocks.
        const bool continues = !isListBlock(b) && l == level;
        if (l > level || continues)
            range.push_back(b);
        else
            break;
    }
    return range;
}

void setContinuation(QTextBlock block, int level)
{
    QTextCursor c(block);
    QTextBlockFormat format = block.blockFormat();
    if (level > 0) {
        format.setProperty(ContinuationProperty, level);
        format.setIndent(level);
    } else {
        format.clearProperty(ContinuationProperty);
        format.setIndent(0);
    }
    c.setBlockFormat(format);
}

// Moves everything after the item's own block by delta levels.
void shiftNested(const std::vector<QTextBlock>& range, int delta)
{
    std::set<QTextList*> shifted;
    for (size_t i = 1; i < range.size(); ++i) {
        const QTextBlock& b = range[i];
        if (QTextList* list = b.textList()) {
            // The indent belongs to the list, so it moves once however many of its blocks are in
            // range: two items of one level 2 list sunk by 1 must end at 3, not 4.
            if (shifted.insert(list).second) {
                QTextListFormat format = list->format();
                format.setIndent(std::max(1, format.indent() + delta));
                list->setFormat(format);
            }
        } else {
            // Reaching 0 makes the block a plain paragraph, as when a level 1 item is lifted out.
            setContinuation(b, std::max(0, blockLevel(b) + delta));
        }
    }
}

QTextListFormat newListFormat(bool bullet, int level, int start)
{
    QTextListFormat format;
    format.setStyle(bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
    format.setIndent(level);
    if (!bullet) {
        format.setProperty(ListAttrsProperty,
            QString::fromStdString(Json::object({ { "start", start }, { "type", nullptr } }).dump()));
    }
    return format;
}

void joinOrCreate(QTextBlock block, const QTextListFormat& format, bool bullet, bool joinAny, int start = 1)
{
    const QTextBlock previous = block.previous();
    QTextList* before = previous.isValid() ? previous.textList() : nullptr;
    // Without joinAny a numbered list is joined just when start carries it on: a list of two items
    // starting at 1 takes 3, while 5 begins a new list.
    if (before && isBulletList(*before) == bullet && before->format().indent() == format.indent()
        && (bullet || joinAny || before->count() + listStart(*before) == start)) {
        setContinuation(block, 0);
        before->add(block);
        return;
    }
    setContinuation(block, 0);
    QTextCursor c(block);
    c.createList(format);
}

} // namespace

bool sinkListItem(QTextCursor& cursor)
{
    QTextBlock block = cursor.block();
    QTextList* list = block.textList();
    // The first item has nothing before it to nest under. The test also means the list keeps a
    // block after the removal below, so it can still be asked for its kind.
    if (!list || list->itemNumber(block) <= 0)
        return false;
    const std::vector<QTextBlock> range = itemRange(block);
    const int level = blockLevel(block);
    cursor.beginEditBlock();
    shiftNested(range, 1);
    list->remove(block);
    QTextListFormat format = newListFormat(isBulletList(*list), level + 1, 1);
    joinOrCreate(block, format, isBulletList(*list), true);
    cursor.endEditBlock();
    return true;
}

bool liftListItem(QTextCursor& cursor)
{
    QTextBlock block = cursor.block();
    QTextList* list = block.textList();
    if (!list)
        return false;
    const std::vector<QTextBlock> range = itemRange(block);
    const int level = blockLevel(block);
    cursor.beginEditBlock();
    shiftNested(range, -1);
    list->remove(block);
    if (level <= 1) {
        setContinuation(block, 0);
    } else {
        // The list of the item this one is nested in.
        QTextList* parent = nullptr;
        // Walks back over deeper blocks and plain paragraphs to the nearest list block one level
        // up. A shallower block ends the search; with no parent found, the block becomes a
        // continuation paragraph at level - 1.
        for (QTextBlock b = block.previous(); b.isValid(); b = b.previous()) {
            const int l = blockLevel(b);
            if (l < level - 1)
                break;
            if (l == level - 1 && b.textList()) {
                parent = b.textList();
                break;
            }
        }
        setContinuation(block, 0);
        if (parent)
            parent->add(block);
        else
            setContinuation(block, level - 1);
    }
    cursor.endEditBlock();
    return true;
}

void wrapInList(QTextCursor& cursor, bool bullet, int start)
{
    QTextBlock block = cursor.block();
    if (QTextList* list = block.textList()) {
        if (isBulletList(*list) != bullet) {
            // The format belongs to the list, so its other items change kind too; the indent is
            // carried over to keep the level.
            QTextListFormat format = newListFormat(bullet, list->format().indent(), start);
            list->setFormat(format);
        }
        return;
    }
    cursor.beginEditBlock();
    // The level is read before joinOrCreate clears it: a paragraph that continues a level 1 item
    // gets a list at level 2.
    const QTextListFormat format = newListFormat(bullet, blockLevel(block) + 1, start);
    joinOrCreate(block, format, bullet, false, start);
    cursor.endEditBlock();
}

void toggleList(QTextCursor& cursor, bool bullet)
{
    QTextList* list = cursor.block().textList();
    if (list && isBulletList(*list) == bullet) {
        liftListItem(cursor);
        return;
    }
    wrapInList(cursor, bullet, list ? listStart(*list) : 1);
}

} // namespace brivo::richText
