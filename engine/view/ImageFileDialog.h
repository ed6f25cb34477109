#pragma once

// The image tool's file chooser on screen: a non-blocking file dialog, so
// no nested event loop runs while the tool waits.

#include "engine/editor/tools/ImageFactoryHandler.h"

#include <functional>

class QFileDialog;

namespace brivo {

// Opens over the window that holds the editor's canvas, or the active one.
ImageFileChooser imageFileDialogChooser();
// Given every dialog before it shows, so the application can dress it in its theme.
void setImageFileDialogDress(std::function<void(QFileDialog&)> dress);
// Gives the editor's image tool this chooser unless it has one.
void installImageFileDialog(Editor& editor);

} // namespace brivo
