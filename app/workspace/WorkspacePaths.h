#pragma once

// Checks on paths and names that come from outside the program's own code:
// typed by the user, read from the list files or from page storage.

#include <QString>

namespace brivo::workspace {

// Whether `path` lies inside `folder` (or is it), both resolved as the host's
// file scope resolves them: made absolute, "." and ".." folded and symbolic
// links followed, so "ws/../elsewhere" and a link out of the workspace are outside.
bool isInsideFolder(const QString& folder, const QString& path);
// The same with a link in the last place followed as well: whether what the
// path reaches lies inside `folder`, for reading and writing a document.
bool isRealPathInside(const QString& folder, const QString& path);

// Why `name` cannot name a file or folder of the workspace, or empty when it
// can: empty, "." or "..", a path separator or a character the file system
// cannot hold.
QString nameProblem(const QString& name);

// The name without its trailing document extension.
QString stemOf(const QString& basename);

} // namespace brivo::workspace
