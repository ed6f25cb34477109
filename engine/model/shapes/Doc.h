#pragma once

// The root of a document; its children are the pages.

#include "engine/model/Obj.h"

namespace brivo {

class Doc : public Obj {
public:
    Doc();
    static const FieldTable& fieldTable();
    const FieldTable& fields() const override { return fieldTable(); }

    double version = 1;
};

} // namespace brivo
