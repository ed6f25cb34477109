#pragma once

// The image tool's file chooser on screen: a non-blocking file dialog, so
// no nested event loop runs while the tool waits.

#include "engine/editor/tools/ImageFactoryHandler.h"

namespace brivo {

// Opens over the window that holds the editor's canvas, or the active one.
ImageFileChooser imageFileDialogChooser();
// Gives the editor's image tool this chooser unless it has one.
void installImageFileDialog(Editor& editor);

} // namespace brivo
