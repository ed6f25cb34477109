#pragma once

// Documents dragged from the file grid onto a folder of the tree. The paths travel under a
// type of our own and are read back only from drags that started in this process, so a
// drop from another program never names files to move.

#include <QStringList>

class QMimeData;
class QDropEvent;
class QDragEnterEvent;

namespace brivo::ui {

inline constexpr const char* fileDragMimeType = "application/x-brivo-file-paths";

QMimeData* fileDragData(const QStringList& paths);

// The grid marks the data of the drag it runs; only that data is read back on a drop.
void noteFileDragStarted(const QMimeData* data);
void noteFileDragEnded();

// Whether the drag carries our paths and is the one the grid runs in this process.
bool isFileDrag(const QDropEvent* event);

// The dragged paths that lie inside `workspace`; empty for a foreign or malformed drag.
QStringList droppedPaths(const QDropEvent* event, const QString& workspace);

} // namespace brivo::ui
