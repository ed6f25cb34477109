#pragma once

// A large working file as people make them, and a home folder whose program opens it
// on its next start. Shared by the end-to-end tests and the benchmarks.

#include "app/core/EditorStore.h"
#include "app/core/PageStorage.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Ellipse.h"
#include "engine/model/shapes/Line.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/model/shapes/Text.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QString>
#include <string>

namespace brivo::e2e {

// `shapes` shapes in rows of 100 on a page 100 cells wide (a cell is 120 x 90): labelled
// boxes, ellipses, texts and two-point lines, one in ten hand-drawn.
inline std::string largeDocumentText(int shapes)
{
    installDocumentFormat();
    std::shared_ptr<Doc> doc = newDocument();
    auto& page = doc->children.front();
    for (int i = 0; i < shapes; ++i) {
        const double x = (i % 100) * 120.0, y = (i / 100) * 90.0;
        ShapePtr shape;
        switch (i % 4) {
        case 0: {
            auto box = std::make_shared<Rectangle>();
            box->text = convertStringToTextNode("box " + std::to_string(i));
            shape = box;
            break;
        }
        case 1:
            shape = std::make_shared<Ellipse>();
            break;
        case 2: {
            auto text = std::make_shared<Text>();
            text->text = convertStringToTextNode("note " + std::to_string(i));
            shape = text;
            break;
        }
        default: {
            auto line = std::make_shared<Line>();
            // A line's points are in page coordinates.
            line->path = { { x, y }, { x + 100, y + 60 } };
            shape = line;
        }
        }
        shape->id = "s" + std::to_string(i);
        shape->left = x;
        shape->top = y;
        shape->width = 100;
        shape->height = 60;
        if (i % 10 == 0) {
            shape->roughness = 1;
            shape->fillStyle = "hachure";
        }
        shape->parent = page.get();
        page->children.push_back(shape);
    }
    return documentText(*doc);
}

// Writes `text` to `path` inside the workspace of the home folder the environment names,
// and makes it the working file that the next start opens. QStandardPaths must name the
// program's folders (its application name set) when this runs.
inline bool makeWorkingFile(const QString& path, const std::string& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
        return false;
    app::PageStorage storage(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    app::EditorStore editor(&storage);
    editor.setWorkingFile(
        Json { { "fullPath", path.toStdString() }, { "name", QFileInfo(path).baseName().toStdString() } },
        nullptr);
    return QFile::exists(storage.filePath());
}

} // namespace brivo::e2e
