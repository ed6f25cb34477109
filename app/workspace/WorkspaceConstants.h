#pragma once

// Names of the workspace's fixed folders, files and pseudo-folder tags.
// DOC_FILE_EXTENSION and META_FOLDER_NAME share a text but not a meaning.

namespace brivo::workspace {

inline constexpr const char* DEFAULT_WORKSPACE_NAME = "Brivo";
inline constexpr const char* DRAFTS_FOLDER_NAME = "Drafts";
inline constexpr const char* TRASH_FOLDER_NAME = ".trash";
inline constexpr const char* META_FOLDER_NAME = ".brivo";
inline constexpr const char* DOC_FILE_EXTENSION = ".brivo";
inline constexpr const char* RECENTS_FILE_NAME = "recents.json";
inline constexpr const char* FAVORITES_FILE_NAME = "favorites.json";

inline constexpr const char* TAG_DRAFTS = "drafts";
inline constexpr const char* TAG_TRASH = "trash";
inline constexpr const char* TAG_RECENTS = "recents";
inline constexpr const char* TAG_FAVORITES = "favorites";
inline constexpr const char* TAG_SEARCH = "search";

inline constexpr int MAX_RECENT_FILES = 20;
inline constexpr int FILE_PAGE_SIZE = 50;

} // namespace brivo::workspace
