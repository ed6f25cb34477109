#pragma once

#include "engine/model/constraints/ConstraintManager.h"

namespace brivo::constraints {

// Never more words than this, whatever the box and its font measure: a box
// where words take no room would otherwise fill for ever.
inline constexpr int kMaxFillWords = 10'000;

// Fills a box with as many repeated words as fit in it.
bool fillText(
    Transaction& tx, const ObjPtr& page, const ObjPtr& shape, ShapeCanvas* canvas, const Json& entry);
ArgSchema fillTextSchema();

} // namespace brivo::constraints
