#pragma once

// The faces the application knows, registered with Qt from the embedded resources.

#include "app/core/BuiltinFonts.h"

#include <QByteArray>
#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brivo::app {

// The embedded face that stands behind the interface's text for the symbols its faces lack.
inline constexpr const char* kSymbolFacePath = "/fonts/STIXGeneral-Regular.otf";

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

    // Starts decoding the built-in faces and the symbol face on worker threads, so that
    // `fetchFonts` and `embeddedFace` find them ready; the program calls it first thing.
    // Calling it again does nothing.
    static void prefetchBuiltinFonts();
    // The decoded bytes of an embedded face, taken from the decoding started ahead when there
    // is one (it is handed out once), else decoded now; nothing when there is no such face.
    static std::optional<QByteArray> embeddedFace(const std::string& path);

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
