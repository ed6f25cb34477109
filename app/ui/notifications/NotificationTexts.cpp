/*
 * Holds the table of notifications, each with its kind, the action that raises it and its console
 * line, and separately derives a console line from a notification text. consoleTextFor works on
 * the text alone and does not read the table. The table lives as long as the program, so the span
 * handed out stays valid.
 */
#include "app/ui/notifications/NotificationTexts.h"

namespace brivo::ui {

namespace {

using K = NotificationKind;

// A text is not a unique key: "Failed to open file" stands here twice, for a double-click and for
// the grid's Open. Both success entries have a null console line, as the refusals do. The console
// column can also differ from what consoleTextFor returns, as in the "file:open" entry with its
// own prefix.
const NotificationText kTexts[] = {
    { "Failed to create file: ", K::Error, "file:new", "Failed to create file: " },
    { "Failed to open file: %1", K::Error, "file:open", "[] Failed to open file: %1" },
    { "Failed to save file", K::Error, "file:save", "Failed to save file" },
    { "File already exists.", K::Error, "file:rename", nullptr },
    { "Failed to rename file.", K::Error, "file:rename", "Failed to rename file:" },
    { "Failed to delete files.", K::Error, "file:delete", "Failed to delete files:" },
    { "Folder already exists.", K::Error, "file:rename-folder", nullptr },
    { "Failed to rename folder.", K::Error, "file:rename-folder", "Failed to rename folder:" },
    { "Folder does not exist.", K::Error, "file:delete-folder", nullptr },
    { "Folder is not empty.", K::Error, "file:delete-folder", nullptr },
    { "Failed to delete folder.", K::Error, "file:delete-folder", "Failed to delete folder:" },
    { "Failed to duplicate file.", K::Error, "file:duplicate", "Failed to duplicate file:" },
    { "Failed to add file to favorites.", K::Error, "file:add-to-favorites",
        "Failed to add file to favorites:" },
    { "Failed to remove file from favorites.", K::Error, "file:remove-from-favorites",
        "Failed to remove file from favorites:" },
    { "Failed to create new folder.", K::Error, "file:new-folder", "Failed to create new folder:" },
    { "Failed to move file.", K::Error, "file:move", "Failed to move file:" },
    { "Failed to move file to trash.", K::Error, "file:move-to-trash", "Failed to move file to trash:" },
    { "Failed to empty trash.", K::Error, "file:empty-trash", "Failed to empty trash:" },
    { "Failed to open file", K::Error, "file card double-click", "Failed to open file:" },
    { "Failed to open file", K::Error, "file grid Open", "Failed to open file:" },
    { "Failed to rename file", K::Error, "file grid Rename", "Failed to rename file:" },
    { "Failed to duplicate files", K::Error, "file grid Duplicate", "Failed to duplicate files:" },
    { "Failed to move files to trash", K::Error, "file grid Move to Trash",
        "Failed to move files to trash:" },
    { "%1 file(s) restored to Drafts", K::Success, "file grid Restore to Drafts", nullptr },
    { "Failed to restore files to drafts", K::Error, "file grid Restore to Drafts",
        "Failed to restore files to drafts:" },
    { "%1 file(s) deleted permanently", K::Success, "file grid Delete Permanently", nullptr },
    { "Failed to delete files permanently", K::Error, "file grid Delete Permanently",
        "Failed to delete files permanently:" },
};

} // namespace

std::span<const NotificationText> notificationTexts()
{
    return kTexts;
}

// "Failed to move file." becomes "Failed to move file:" and "Failed to open file" becomes "Failed
// to open file:". An empty text gives a lone colon.
QString consoleTextFor(const QString& text)
{
    // This test comes first because "Failed to create file: " ends in a space, and the last line
    // would add a second colon to it.
    if (text == QLatin1String("Failed to save file") || text.endsWith(QLatin1String(": ")))
        return text;
    // Just one full stop is replaced, so a text ending in two keeps the first.
    if (text.endsWith('.'))
        return text.left(text.size() - 1) + ':';
    return text + ':';
}

} // namespace brivo::ui
