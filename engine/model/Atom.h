#pragma once

// A text of an enumerated or colour field ("center", "$foreground",
// "#ff0000"). Such fields take few distinct values, so each value is kept
// once for the whole program and a field holds one pointer to it: no heap
// block per object, and comparing two of them compares pointers. Free text
// (names, descriptions, image data) stays std::string.

#include <ostream>
#include <string>
#include <string_view>

namespace brivo {

class Atom {
public:
    Atom();
    Atom(std::string_view text);
    Atom(const char* text)
        : Atom(std::string_view(text))
    { }
    Atom(const std::string& text)
        : Atom(std::string_view(text))
    { }

    const std::string& str() const { return *text_; }
    operator const std::string&() const { return *text_; }
    operator std::string_view() const { return *text_; }
    const char* c_str() const { return text_->c_str(); }
    const char* data() const { return text_->data(); }
    size_t size() const { return text_->size(); }
    bool empty() const { return text_->empty(); }
    bool starts_with(std::string_view prefix) const { return text_->starts_with(prefix); }

    friend bool operator==(const Atom& a, const Atom& b) { return a.text_ == b.text_; }
    friend bool operator==(const Atom& a, const std::string& b) { return *a.text_ == b; }
    friend bool operator==(const Atom& a, std::string_view b) { return *a.text_ == b; }
    friend bool operator==(const Atom& a, const char* b) { return *a.text_ == b; }

    friend std::string operator+(const Atom& a, const std::string& b) { return *a.text_ + b; }
    friend std::string operator+(const std::string& a, const Atom& b) { return a + *b.text_; }
    friend std::string operator+(const Atom& a, const char* b) { return *a.text_ + b; }
    friend std::string operator+(const char* a, const Atom& b) { return a + *b.text_; }
    friend std::ostream& operator<<(std::ostream& out, const Atom& a) { return out << *a.text_; }

private:
    const std::string* text_;
};

template <size_t N> struct AtomLiteral {
    constexpr AtomLiteral(const char (&literal)[N])
    {
        for (size_t i = 0; i < N; ++i)
            text[i] = literal[i];
    }
    char text[N];
};

// The Atom of a literal, looked up once: `Atom fillStyle = atom<"solid">();`.
template <AtomLiteral S> const Atom& atom()
{
    static const Atom value(std::string_view(S.text, sizeof(S.text) - 1));
    return value;
}

// The JSON text conversions, so that a Json value can be made from an Atom
// and read into one.
template <typename BasicJson> void to_json(BasicJson& json, const Atom& atom)
{
    json = atom.str();
}

template <typename BasicJson> void from_json(const BasicJson& json, Atom& atom)
{
    atom = Atom(json.template get_ref<const std::string&>());
}

} // namespace brivo
