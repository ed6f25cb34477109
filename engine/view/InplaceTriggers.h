#pragma once

// When an in-place editor opens over a shape: a double click on it, Enter
// with it alone selected, and a new shape from the factory (the selection
// is cleared 0 ms later and the editor opens 0 ms after that, unless it
// opened elsewhere meanwhile). Both in-place editors open this way.

#include "engine/model/shapes/Shape.h"

#include <functional>
#include <vector>

class QObject;

namespace brivo {

class Editor;

class InplaceTriggers {
public:
    struct Hooks {
        std::function<bool(const Shape*)> canEdit;
        // Of the shapes it edits, those it opens over when they are created.
        std::function<bool(const Shape*)> opensOnCreate;
        std::function<void(const ShapePtr&)> open;
        // Counts openings and closings; when given, a creation's steps stop once it moved on.
        std::function<int()> generation;
    };

    InplaceTriggers() = default;
    InplaceTriggers(const InplaceTriggers&) = delete;
    InplaceTriggers& operator=(const InplaceTriggers&) = delete;
    ~InplaceTriggers() { disconnect(); }

    // Listens to editor instead of any before (to none when it is null);
    // context owns the deferred steps: they do not run once it is gone.
    void connect(Editor* editor, QObject* context, Hooks hooks);
    void disconnect();

private:
    std::vector<std::function<void()>> m_disconnect;
};

} // namespace brivo
