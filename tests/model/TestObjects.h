/*
 * Two Obj subclasses, an instantiator that creates them by type name, and helpers that build and
 * link objects without a transaction. Each class lays its own static field table over the table of
 * its base, and the virtual fields() returns the table of the actual class, so code that holds
 * only an Obj can reach the members by name.
 */
#pragma once

// Small classes over Obj for the tests, declared the way shape classes are.

#include "engine/model/Instantiator.h"
#include "engine/model/Obj.h"

#include <optional>

namespace brivo::test {

class Item : public Obj {
public:
    Item() { type = "Item"; }
    static const FieldTable& fieldTable()
    {
        static const FieldTable table(Obj::fieldTable(),
            {
                field("name", &Item::name, "", readString),
                field("tags", &Item::tags, Json::array(), readArrayString),
                field("left", &Item::left, 0, readNumber, 2),
                field("strokePattern", &Item::strokePattern, Json::array(), arrayNumberReader()),
                field("fillColor", &Item::fillColor, "$background", readColor),
                field("fillStyle", &Item::fillStyle, "solid",
                    enumReader({ "none", "solid", "hachure", "cross-hatch" })),
                field("shadowOffset", &Item::shadowOffset, Json::array({ 0, 0 }), readPoint, 2),
                field("link", &Item::link, "", readAny),
                refField("reference", &Item::reference),
            });
        return table;
    }
    const FieldTable& fields() const override { return fieldTable(); }

    std::string name;
    std::vector<std::string> tags;
    double left = 0;
    std::vector<double> strokePattern;
    std::string fillColor = "$background";
    std::string fillStyle = "solid";
    Point shadowOffset { 0, 0 };
    Json link = "";
    Ref reference;
};

// A subclass whose constructor differs from the base default, with a row of its own.
class Note : public Item {
public:
    Note()
    {
        // Runs after Item's constructor and replaces what that set. The inherited fillColor row
        // keeps "$background" as its default, so a new Note starts with a value other than the
        // row's.
        type = "Note";
        fillColor = "$transparent";
    }
    static const FieldTable& fieldTable()
    {
        static const FieldTable table(Item::fieldTable(),
            {
                field("size", &Note::size, nullptr, readPointOrNull),
                refField("subject", &Note::subject),
            });
        return table;
    }
    const FieldTable& fields() const override { return fieldTable(); }

    std::optional<Point> size;
    Ref subject;
};

// Built on the first call and shared by reference, so a type registered on it stays for later
// tests.
inline Instantiator& testInstantiator()
{
    static Instantiator instance = [] {
        Instantiator i;
        i.registerType<Item>("Item");
        i.registerType<Note>("Note");
        return i;
    }();
    return instance;
}

inline std::shared_ptr<Item> makeItem(const std::string& name, const std::string& id = {})
{
    auto item = std::make_shared<Item>();
    item->name = name;
    if (!id.empty())
        item->id = id;
    return item;
}

// Sets both sides of the link. The parent side is a raw pointer, so the child does not keep its
// parent alive.
inline void attach(const ObjPtr& parent, const ObjPtr& child)
{
    child->parent = parent.get();
    parent->children.push_back(child);
}

} // namespace brivo::test
