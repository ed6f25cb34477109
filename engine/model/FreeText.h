/*
 * Stores a text behind an owning pointer and keeps one rule: the pointer is null exactly when the
 * text is empty. Setters and converting constructors go through assign, which upholds that rule,
 * and readers go through str(), which turns null into a shared empty string.
 */
#pragma once

// A text member that is rarely set (a shape's name, description, filters):
// one pointer, null when empty, so an object that leaves it empty pays no
// more. It reads as a const std::string& and compares and concatenates like
// one; assigning replaces it.

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace brivo {

class FreeText {
public:
    FreeText() = default;
    FreeText(std::string_view text) { assign(text); }
    FreeText(const char* text)
        : FreeText(std::string_view(text))
    { }
    FreeText(const std::string& text)
        : FreeText(std::string_view(text))
    { }
    FreeText(std::string&& text) { assign(std::move(text)); }
    // Copies the string itself, not the pointer, so the two objects can change independently.
    FreeText(const FreeText& other)
        : text_(other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr)
    { }
    // Moving hands over the pointer and leaves the source null, so the source then reads as empty.
    FreeText(FreeText&&) noexcept = default;
    FreeText& operator=(const FreeText& other)
    {
        if (this != &other)
            assign(other.str());
        return *this;
    }
    FreeText& operator=(FreeText&&) noexcept = default;
    FreeText& operator=(std::string_view text)
    {
        assign(text);
        return *this;
    }
    FreeText& operator=(const char* text) { return *this = std::string_view(text); }
    FreeText& operator=(const std::string& text) { return *this = std::string_view(text); }
    FreeText& operator=(std::string&& text)
    {
        assign(std::move(text));
        return *this;
    }

    // Reuses the string already held, if there is one. Empty text frees it instead, because
    // empty() tests just the pointer.
    void assign(std::string_view text)
    {
        if (text.empty())
            text_.reset();
        else if (text_)
            text_->assign(text);
        else
            text_ = std::make_unique<std::string>(text);
    }
    // Takes over the caller's buffer in a new string object, so a reference obtained earlier from
    // str() no longer refers to a live string, even when the text is equal.
    void assign(std::string&& text)
    {
        if (text.empty())
            text_.reset();
        else
            text_ = std::make_unique<std::string>(std::move(text));
    }
    void clear() { text_.reset(); }

    // The reference is good until the next assignment, clear or move, or the end of this object.
    const std::string& str() const { return text_ ? *text_ : none(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    const char* c_str() const { return str().c_str(); }
    const char* data() const { return str().data(); }
    size_t size() const { return text_ ? text_->size() : 0; }
    bool empty() const { return !text_; }
    bool starts_with(std::string_view prefix) const { return str().starts_with(prefix); }

    friend bool operator==(const FreeText& a, const FreeText& b) { return a.str() == b.str(); }
    friend bool operator==(const FreeText& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const FreeText& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const FreeText& a, const char* b) { return a.str() == b; }
    friend auto operator<=>(const FreeText& a, const FreeText& b) { return a.str() <=> b.str(); }

    friend std::string operator+(const FreeText& a, const std::string& b) { return a.str() + b; }
    friend std::string operator+(const std::string& a, const FreeText& b) { return a + b.str(); }
    friend std::string operator+(const FreeText& a, const char* b) { return a.str() + b; }
    friend std::string operator+(const char* a, const FreeText& b) { return a + b.str(); }
    friend std::ostream& operator<<(std::ostream& out, const FreeText& a) { return out << a.str(); }

private:
    // Gives str() something to return by reference when nothing is held, without an allocation per
    // object. Being static, it outlives the call.
    static const std::string& none()
    {
        static const std::string text;
        return text;
    }
    std::unique_ptr<std::string> text_;
};

// The JSON text conversions, so that a Json value can be made from a
// FreeText and read into one.
template <typename BasicJson> void to_json(BasicJson& json, const FreeText& text)
{
    json = text.str();
}

// get_ref throws when the JSON value is not a string, so the caller must check the type or catch
// the exception.
template <typename BasicJson> void from_json(const BasicJson& json, FreeText& text)
{
    text = json.template get_ref<const std::string&>();
}

} // namespace brivo
