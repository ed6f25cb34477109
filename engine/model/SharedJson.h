#pragma once

// A JSON member that objects share until one of them changes it. Most
// shapes keep the default text, link and lists, so copying or defaulting a
// value costs no heap block: a default points at one value that lives as
// long as the program, a copy shares its source, and only a change makes a
// value of its own. A value read from a document may be held as its written
// text alone and parsed when it is first looked at.

#include "engine/model/core.h"

#include <optional>
#include <string>
#include <string_view>

namespace brivo {

class SharedJson {
public:
    SharedJson();
    SharedJson(const Json& value);
    SharedJson(Json&& value);
    SharedJson(const char* text);
    SharedJson(const std::string& text);
    SharedJson(const SharedJson& other);
    SharedJson(SharedJson&& other) noexcept;
    SharedJson& operator=(const SharedJson& other);
    SharedJson& operator=(SharedJson&& other) noexcept;
    ~SharedJson();

    // A value that outlives every object (a function-local static), shared
    // without counting. Make it once and copy the result.
    static SharedJson constant(const Json& value);
    static SharedJson emptyArray();
    static SharedJson emptyText();
    // The value whose document text (as toJsonText writes it) is given;
    // parsed on first use.
    static SharedJson fromText(std::string_view text);

    // A value of this member's own is replaced in place, so references to
    // it stay valid as they do for a plain value.
    SharedJson& operator=(const Json& value);
    SharedJson& operator=(Json&& value);
    SharedJson& operator=(const char* text) { return *this = Json(text); }
    SharedJson& operator=(const std::string& text) { return *this = Json(text); }

    const Json& get() const;
    operator const Json&() const { return get(); }
    const Json& operator*() const { return get(); }
    const Json* operator->() const { return &get(); }

    // The value, made this member's own first when it is shared.
    Json& mut();
    // The value's document text when it is known without writing it (a
    // value made by fromText and not changed since).
    std::optional<std::string_view> text() const;

    // The read-only calls that are used on these members. It is no range
    // (iterate over get()): the JSON library would take a range for an array.
    bool is_null() const { return get().is_null(); }
    bool is_string() const { return get().is_string(); }
    bool is_array() const { return get().is_array(); }
    bool is_object() const { return get().is_object(); }
    bool is_number() const { return get().is_number(); }
    bool is_boolean() const { return get().is_boolean(); }
    bool empty() const { return get().empty(); }
    size_t size() const { return get().size(); }
    bool contains(const std::string& key) const { return get().contains(key); }
    Json::const_iterator find(const std::string& key) const { return get().find(key); }
    const Json& operator[](size_t index) const { return get()[index]; }
    const Json& operator[](const std::string& key) const { return get()[key]; }
    const Json& operator[](const char* key) const { return get()[key]; }
    template <typename T> T get() const { return get().get<T>(); }
    template <typename T> T get_ref() const { return get().get_ref<T>(); }
    std::string dump(int indent = -1) const { return get().dump(indent); }

    void push_back(const Json& item) { mut().push_back(item); }
    void push_back(Json&& item) { mut().push_back(std::move(item)); }

    // Whether both hold the very same value (so, equal ones).
    bool sameAs(const SharedJson& other) const { return rep_ == other.rep_; }

    friend bool operator==(const SharedJson& a, const SharedJson& b)
    {
        return a.rep_ == b.rep_ || a.get() == b.get();
    }
    friend bool operator==(const SharedJson& a, const Json& b) { return a.get() == b; }

    struct Rep;

private:
    explicit SharedJson(Rep* rep)
        : rep_(rep)
    { }
    static Rep* nullRep();
    static void retain(Rep* rep);
    static void release(Rep* rep);
    // Held by this member alone and not a constant: it may change in place.
    bool owned() const;
    // Never null; counted unless it is a constant.
    Rep* rep_;
};

// A Json value made from a SharedJson is a copy of its value.
template <typename BasicJson> void to_json(BasicJson& json, const SharedJson& value)
{
    json = value.get();
}

} // namespace brivo
