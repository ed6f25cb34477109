#pragma once

// The command manager's event source has the engine emitter's semantics
// (once-listeners, pipe, a throwing listener stops the emission).

// Qt's `emit` keyword is an empty macro that would eat the emitter's method name.
#pragma push_macro("emit")
#undef emit
#include "engine/model/EventEmitter.h"
#pragma pop_macro("emit")

namespace brivo::app {

template <typename T> using Emitter = brivo::EventEmitter<T>;

} // namespace brivo::app
