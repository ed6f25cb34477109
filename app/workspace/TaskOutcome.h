#pragma once

// A workspace task ending a command or a start-up step: its failure, or its value as JSON.

#include "app/core/CommandManager.h"
#include "app/workspace/Task.h"

#include <functional>

namespace brivo::workspace {

// No `value`: the outcome carries null.
template <class T>
void finish(Task<T> task, app::Done done, std::function<app::Json(const Task<T>&)> value = {})
{
    task.onDone([task, done = std::move(done), value = std::move(value)] {
        if (task.failed())
            done(app::Outcome::reject(task.error()));
        else
            done(app::Outcome::resolve(value ? value(task) : app::Json()));
    });
}

} // namespace brivo::workspace
