/*
 * Packs file paths as compact JSON into mime data and unpacks them on a drop. A drop counts only
 * if it carries the very object last noted as started, so noteFileDragStarted must come before the
 * drag runs and noteFileDragEnded after it.
 */
#include "app/ui/files/FileDrag.h"

#include "app/workspace/WorkspacePaths.h"

#include <QDropEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>

namespace brivo::ui {

QMimeData* fileDragData(const QStringList& paths)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(fileDragMimeType),
        QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact));
    return data;
}

namespace {
const QMimeData* activeDrag = nullptr;
}

void noteFileDragStarted(const QMimeData* data)
{
    activeDrag = data;
}

void noteFileDragEnded()
{
    activeDrag = nullptr;
}

bool isFileDrag(const QDropEvent* event)
{
    // Data from another program arrives in an object of the platform's, never in ours.
    return activeDrag && event->mimeData() == activeDrag
        && event->mimeData()->hasFormat(QString::fromLatin1(fileDragMimeType));
}

QStringList droppedPaths(const QDropEvent* event, const QString& workspace)
{
    if (!isFileDrag(event) || workspace.isEmpty())
        return {};
    const QJsonDocument json
        = QJsonDocument::fromJson(event->mimeData()->data(QString::fromLatin1(fileDragMimeType)));
    if (!json.isArray())
        return {};
    QStringList paths;
    for (const QJsonValue& value : json.array()) {
        const QString path = value.toString();
        // A JSON value that is not a string reads as empty here. One bad path rejects the whole
        // drop, so files are never moved in part.
        if (path.isEmpty() || !workspace::isInsideFolder(workspace, path) || path == workspace)
            return {};
        paths << path;
    }
    return paths;
}

} // namespace brivo::ui
