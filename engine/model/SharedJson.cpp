#include "engine/model/SharedJson.h"

#include <mutex>

namespace brivo {

struct SharedJson::Rep {
    explicit Rep(const Json* constant)
        : value(constant)
    { }
    explicit Rep(Json&& json)
        : own(std::move(json))
        , value(&own)
    { }
    explicit Rep(std::string documentText)
        : text(std::move(documentText))
    { }

    const Json& get()
    {
        if (!value)
            std::call_once(parsed, [this] {
                own = Json::parse(text);
                value = &own;
            });
        return *value;
    }

    std::once_flag parsed;
    Json own;
    std::string text;
    const Json* value = nullptr;
};

namespace {

const Json& nullValue()
{
    static const Json value;
    return value;
}

} // namespace

SharedJson::SharedJson()
{
    static const SharedJson null = constant(nullValue());
    rep_ = null.rep_;
}

SharedJson::SharedJson(const Json& value)
    : rep_(std::make_shared<Rep>(Json(value)))
{ }

SharedJson::SharedJson(Json&& value)
    : rep_(std::make_shared<Rep>(std::move(value)))
{ }

SharedJson::SharedJson(const char* text)
    : SharedJson(Json(text))
{ }

SharedJson::SharedJson(const std::string& text)
    : SharedJson(Json(text))
{ }

SharedJson SharedJson::constant(const Json& value)
{
    // An owner-less pointer: copies share it without a count to keep.
    Rep* rep = new Rep(&value);
    return SharedJson(std::shared_ptr<Rep>(std::shared_ptr<Rep>(), rep));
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

SharedJson SharedJson::fromText(std::string text)
{
    return SharedJson(std::make_shared<Rep>(std::move(text)));
}

const Json& SharedJson::get() const
{
    return rep_->get();
}

const std::string* SharedJson::text() const
{
    return rep_->text.empty() ? nullptr : &rep_->text;
}

SharedJson& SharedJson::operator=(const Json& value)
{
    return *this = Json(value);
}

SharedJson& SharedJson::operator=(Json&& value)
{
    if (rep_.use_count() == 1 && rep_->value == &rep_->own) {
        rep_->own = std::move(value);
        rep_->text.clear();
    } else {
        rep_ = std::make_shared<Rep>(std::move(value));
    }
    return *this;
}

Json& SharedJson::mut()
{
    // A constant counts no owners; a value of its own counts one.
    if (rep_.use_count() != 1 || rep_->value != &rep_->own)
        rep_ = std::make_shared<Rep>(Json(get()));
    rep_->text.clear();
    return rep_->own;
}

} // namespace brivo
