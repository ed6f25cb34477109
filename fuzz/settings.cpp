#include "app/core/SettingsStore.h"

#include <cstdint>
#include <optional>
#include <string>

namespace {

// Hands the fuzzer's bytes to the store as the stored "settings.json" text.
class BytesStorage final : public brivo::app::Storage {
public:
    explicit BytesStorage(std::string text)
        : m_text(std::move(text))
    { }
    void getItem(const std::string&, std::function<void(std::optional<std::string>)> done) override
    {
        done(m_text);
    }
    void setItem(const std::string&, const std::string&) override { }
    void removeItem(const std::string&) override { }

private:
    std::string m_text;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BytesStorage storage(std::string(reinterpret_cast<const char*>(data), size));
    brivo::app::SettingsStore store(&storage);
    (void)store.workspaceDir();
    (void)store.darkMode();
    (void)store.showGrid();
    (void)store.snapToGrid();
    (void)store.snapToObjects();
    (void)store.showSidebar();
    (void)store.exportImageOptions();
    // What a stored state turns into must be writable again.
    (void)store.envelopeText();
    return 0;
}
