#pragma once

// The faces the application knows, registered with Qt from the embedded resources.

#include "app/core/BuiltinFonts.h"

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brivo::app {

class FontStore : public QObject {
    Q_OBJECT
public:
    // Where a face's bytes come from; the embedded resource table by default.
    using FontSource = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& path)>;

    explicit FontStore(QObject* parent = nullptr);

    const std::vector<FontEntry>& fonts() const { return m_fonts; }
    bool fetched() const { return m_fetched; }

    // Registers every face; on the first face that fails nothing changes and the
    // error is thrown.
    void fetchFonts(const std::vector<FontEntry>& fonts);
    void addFonts(std::vector<FontEntry> fonts);
    std::vector<std::string> getFamilies(bool builtin = true) const;
    std::vector<std::string> getDeprecatedFamilies() const;
    std::vector<int> getFontWeights(const std::string& family) const;

    void setFontSource(FontSource source)
    {
        m_source = std::move(source);
        m_embedded = false;
    }

    // Starts decoding the built-in faces on worker threads, so that `fetchFonts` finds
    // them ready; the program calls it first thing. Calling it again does nothing.
    static void prefetchBuiltinFonts();

    static std::string buildFontFaceRule(const FontEntry& font, const std::optional<std::string>& base = {});
    static std::string buildFontFaceCss(
        const std::vector<FontEntry>& fonts, const std::optional<std::string>& base = {});

Q_SIGNALS:
    void changed();

private:
    std::vector<FontEntry> m_fonts;
    bool m_fetched = false;
    FontSource m_source;
    bool m_embedded = true;
};

// Makes the faces known to Qt; "Tessaline" maps to the family its files name.
void registerFontFamilyAliases();

} // namespace brivo::app
