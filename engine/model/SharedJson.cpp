/*
 * Holds a JSON value behind a pointer to a block, so copying a member copies a pointer and at most
 * raises a count. A block gets its value as a Json moved in, as document text parsed at the first
 * get(), or as the address of a constant. Changes go through owned(): a block held alone with its
 * own parsed value is changed in place, otherwise the member moves to a new block and releases the
 * old one.
 */
#include "engine/model/SharedJson.h"

#include "engine/model/ObjectPool.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace brivo {

// One heap block: the count, the value and, for a value read as document
// text, that text right behind it.
struct SharedJson::Rep {
    // own stays null here; value points at the caller's Json, which must outlive the block.
    explicit Rep(const Json* constant)
        : value(constant)
        , isConstant(true)
    { }
    explicit Rep(Json&& json)
        : own(std::move(json))
        , value(&own)
    { }

    static Rep* make(Json&& json) { return new Rep(std::move(json)); }
    static Rep* make(std::string_view documentText)
    {
        // The extra byte is for the closing zero: a text of 5 characters takes sizeof(Rep) + 6
        // bytes.
        const size_t size = sizeof(Rep) + documentText.size() + 1;
        // pooledSize has 32 bits, so a block too large for it comes from operator new and records
        // 0, which tells destroy to use operator delete.
        const bool pooled = size <= UINT32_MAX;
        void* block = pooled ? ObjectPool::allocate(size, alignof(Rep)) : ::operator new(size);
        Rep* rep = new (block) Rep(Json());
        // The constructor pointed value at own; null marks the text as not parsed yet. Relaxed
        // order is enough, as no other thread has the block yet.
        rep->value.store(nullptr, std::memory_order_relaxed);
        rep->pooledSize = pooled ? uint32_t(size) : 0;
        rep->textSize = documentText.size();
        char* chars = rep->chars();
        std::memcpy(chars, documentText.data(), documentText.size());
        chars[documentText.size()] = '\0';
        return rep;
    }
    static void destroy(Rep* rep)
    {
        // Read before the destructor ends the life of the fields.
        const uint32_t pooledSize = rep->pooledSize;
        rep->~Rep();
        if (pooledSize)
            ObjectPool::deallocate(rep, pooledSize, alignof(Rep));
        else
            ::operator delete(rep);
    }

    char* chars() { return reinterpret_cast<char*>(this + 1); }
    std::string_view text() { return { chars(), textSize }; }

    // Members of documents on other threads may share a value read as text:
    // the first reader parses it, and the pointer set last tells the others.
    const Json& get()
    {
        if (const Json* parsedValue = value.load(std::memory_order_acquire))
            return *parsedValue;
        // If parsing throws, the exception reaches the caller and the flag stays unset, so the
        // next get() tries again.
        std::call_once(parsed, [this] {
            own = Json::parse(text());
            value.store(&own, std::memory_order_release);
        });
        return *value.load(std::memory_order_acquire);
    }

    Json own;
    // Points at own or at a constant; null only while a text is unparsed.
    std::atomic<const Json*> value = nullptr;
    // The document text's length; 0 once the value changed (or without one).
    size_t textSize = 0;
    std::atomic<uint32_t> count { 1 };
    std::once_flag parsed;
    // Constants count nothing and are never freed.
    bool isConstant = false;
    // The block's size when it came from the object pool, else 0; a changed
    // value no longer knows its text's length.
    uint32_t pooledSize = 0;
};

namespace {

const Json& nullValue()
{
    static const Json value;
    return value;
}

} // namespace

void SharedJson::retain(Rep* rep)
{
    if (!rep->isConstant)
        rep->count.fetch_add(1, std::memory_order_relaxed);
}

void SharedJson::release(Rep* rep)
{
    // fetch_sub gives the count before the subtraction, so 1 means this was the last holder.
    if (!rep->isConstant && rep->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        Rep::destroy(rep);
}

bool SharedJson::owned() const
{
    // The last test also turns away an unparsed text; otherwise a later get() would parse over a
    // value written into own.
    return !rep_->isConstant && rep_->count.load(std::memory_order_acquire) == 1
        && rep_->value.load(std::memory_order_acquire) == &rep_->own;
}

SharedJson::Rep* SharedJson::nullRep()
{
    static Rep* const null = new Rep(&nullValue());
    return null;
}

SharedJson::SharedJson()
    : rep_(nullRep())
{ }

SharedJson::SharedJson(const Json& value)
    : rep_(Rep::make(Json(value)))
{ }

SharedJson::SharedJson(Json&& value)
    : rep_(Rep::make(std::move(value)))
{ }

SharedJson::SharedJson(const char* text)
    : SharedJson(Json(text))
{ }

SharedJson::SharedJson(const std::string& text)
    : SharedJson(Json(text))
{ }

SharedJson::SharedJson(const SharedJson& other)
    : rep_(other.rep_)
{
    retain(rep_);
}

// The source is left with the null block, so its rep_ still points at a valid one.
SharedJson::SharedJson(SharedJson&& other) noexcept
    : rep_(std::exchange(other.rep_, nullRep()))
{ }

SharedJson& SharedJson::operator=(const SharedJson& other)
{
    if (rep_ != other.rep_) {
        retain(other.rep_);
        release(rep_);
        rep_ = other.rep_;
    }
    return *this;
}

SharedJson& SharedJson::operator=(SharedJson&& other) noexcept
{
    std::swap(rep_, other.rep_);
    return *this;
}

SharedJson::~SharedJson()
{
    release(rep_);
}

SharedJson SharedJson::constant(const Json& value)
{
    return SharedJson(new Rep(&value));
}

SharedJson SharedJson::emptyArray()
{
    static const Json value = Json::array();
    static const SharedJson shared = constant(value);
    return shared;
}

SharedJson SharedJson::emptyText()
{
    static const Json value = "";
    static const SharedJson shared = constant(value);
    return shared;
}

SharedJson SharedJson::fromText(std::string_view text)
{
    return SharedJson(Rep::make(text));
}

const Json& SharedJson::get() const
{
    return rep_->get();
}

std::optional<std::string_view> SharedJson::text() const
{
    // A size of 0 covers a block made from a Json, a changed value and an empty text alike.
    if (rep_->textSize == 0)
        return std::nullopt;
    return rep_->text();
}

SharedJson& SharedJson::operator=(const Json& value)
{
    // Copying first lets a part of the member's own value be assigned to it, as the part is read
    // before own is overwritten.
    return *this = Json(value);
}

SharedJson& SharedJson::operator=(Json&& value)
{
    if (owned()) {
        rep_->own = std::move(value);
        rep_->textSize = 0;
    } else {
        // An unparsed text is replaced here without parsing it.
        Rep* rep = Rep::make(std::move(value));
        release(rep_);
        rep_ = rep;
    }
    return *this;
}

Json& SharedJson::mut()
{
    if (!owned()) {
        // get() parses a text if need be, and the copy is finished before release can free the
        // block it came from.
        Rep* rep = Rep::make(Json(get()));
        release(rep_);
        rep_ = rep;
    }
    // Cleared because the caller may write through the reference, after which the text would no
    // longer match. Finish writing before copying this member, since a copy shares the block.
    rep_->textSize = 0;
    return rep_->own;
}

} // namespace brivo
