#pragma once

// The editing actions the key map and the application's commands call.

namespace brivo {

class Editor;

class Actions {
public:
    explicit Actions(Editor& editor);

    Editor& editor;
};

} // namespace brivo
