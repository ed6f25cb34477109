/*
 * Checks the context createContext() returns, first as built in and then with its factory
 * replaced. Identity, window and package are compared with fixed values, the service settings with
 * the typed fields they mirror, and the update address and public key are parsed to check their
 * form. The factory is state shared by the whole process, so the test that swaps it holds a guard
 * that puts the built-in one back.
 */
#include "host/config/HostConfig.h"

#include "host/config/PageCapability.h"
#include "host/config/ResourceTable.h"

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace brivo::host;

namespace {

// Restores the built-in context however a test ends.
struct FactoryGuard {
    // An empty function selects the built-in context again. Done in a destructor, it also happens
    // when an exception leaves the test; otherwise later tests in the process would get the
    // replaced context.
    ~FactoryGuard() { setContextFactory({}); }
};

} // namespace

TEST(HostConfig, IdentityWindowAndPackageAreTheBuiltValues)
{
    const AppContext context = createContext();
    const HostConfig& config = context.config;
    EXPECT_EQ(config.productName, "Brivo");
    EXPECT_EQ(config.version, "0.2.3");
    EXPECT_EQ(config.identifier, "app.brivo");
    EXPECT_FALSE(config.contentSecurityPolicy);
    EXPECT_FALSE(config.freezePrototype);
    EXPECT_EQ(config.bundleIcons.size(), 5u);

    ASSERT_EQ(config.windows.size(), 1u);
    const WindowConfig& main = config.windows[0];
    EXPECT_EQ(main.label, "main");
    EXPECT_TRUE(main.create);
    EXPECT_EQ(main.url, "index.html");
    EXPECT_EQ(main.width, 800);
    EXPECT_EQ(main.height, 600);
    EXPECT_EQ(main.minWidth, 600);
    EXPECT_EQ(main.minHeight, 480);
    EXPECT_FALSE(main.maxWidth || main.maxHeight || main.x || main.y);
    EXPECT_EQ(main.title, "");
    EXPECT_FALSE(main.decorations);
    EXPECT_TRUE(main.transparent);
    EXPECT_TRUE(main.shadow);
    EXPECT_FALSE(main.dragDropEnabled);
    EXPECT_TRUE(main.resizable && main.maximizable && main.minimizable && main.closable);
    EXPECT_TRUE(main.visible && main.focus);
    EXPECT_FALSE(main.fullscreen || main.maximized || main.alwaysOnTop || main.skipTaskbar || main.center);

    const PackageInfo& package = context.package;
    EXPECT_EQ(package.name, "Brivo");
    EXPECT_EQ(package.version, "0.2.3");
    EXPECT_EQ(package.major, 0);
    EXPECT_EQ(package.minor, 2);
    EXPECT_EQ(package.patch, 3);
    EXPECT_EQ(package.authors, "you");
    EXPECT_EQ(package.description.size(), 11u);

    // 4096 bytes are 32 x 32 pixels of 4 bytes, the last of each being alpha. The index below is
    // row 16, column 4: (16 * 32 + 4) * 4 + 3 = 2067. Index 3 is the alpha of the top left pixel.
    ASSERT_EQ(context.defaultWindowIcon.size(), 4096u);
    EXPECT_EQ(context.defaultWindowIcon[(16 * 32 + 4) * 4 + 3], 255) << "opaque inside the icon";
    EXPECT_EQ(context.defaultWindowIcon[3], 0) << "transparent rounded corner";
    ASSERT_TRUE(context.capability);
    ASSERT_TRUE(context.resources);
    // Compares addresses, so the context has to share the embedded table and not hold a copy with
    // equal contents.
    EXPECT_EQ(context.resources.get(), &ResourceTable::embedded());
}

TEST(HostConfig, ServiceSettingsHoldExactlyTheirKeys)
{
    const HostConfig config = createContext().config;
    const Json& plugins = config.plugins;
    ASSERT_EQ(plugins.size(), 2u);
    // Shows that keys keep the order they were inserted in; sorted, "fs" would come first.
    EXPECT_EQ(plugins.begin().key(), "updater");
    EXPECT_EQ(plugins["fs"].dump(), R"({"requireLiteralLeadingDot":false})");
    const Json& updater = plugins["updater"];
    ASSERT_EQ(updater.size(), 2u);
    ASSERT_TRUE(updater["endpoints"].is_array());
    ASSERT_EQ(updater["endpoints"].size(), 1u);
    // The same settings exist as JSON and as typed fields, and a change to one without the other
    // fails here.
    EXPECT_EQ(updater["endpoints"][0], config.updater.endpoints.at(0));
    EXPECT_EQ(updater["pubkey"], config.updater.pubkey);
    EXPECT_FALSE(config.fsRequireLiteralLeadingDot);
}

TEST(HostConfig, UpdateEndpointIsAnHttpsManifestAddressWithoutPlaceholders)
{
    const std::string endpoint = defaultUpdateEndpoint();
    // Strict mode rejects malformed characters, which the default mode would try to repair.
    const QUrl url(QString::fromStdString(endpoint), QUrl::StrictMode);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_FALSE(url.host().isEmpty());
    EXPECT_EQ(url.path(), "/releases/latest.json");
    for (const char* placeholder : { "{{current_version}}", "{{target}}", "{{arch}}" })
        EXPECT_EQ(endpoint.find(placeholder), std::string::npos);
}

TEST(HostConfig, PublicKeyIsTheBase64OfATwoLineMinisignKey)
{
    const std::string pubkey = defaultUpdatePubkey();
    // Base64 is nested here: the outer layer holds two lines of text, and the second line is
    // base64 of the key itself.
    ASSERT_EQ(pubkey.size(), 152u);
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromStdString(pubkey), QByteArray::AbortOnBase64DecodingErrors);
    ASSERT_TRUE(decoded);
    // Trimmed first, since a final line break would otherwise split off an empty third line.
    const QList<QByteArray> lines = (*decoded).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    ASSERT_TRUE(lines[0].startsWith("untrusted comment: "));
    const auto key = QByteArray::fromBase64Encoding(lines[1], QByteArray::AbortOnBase64DecodingErrors);
    ASSERT_TRUE(key);
    // Two bytes name the algorithm, eight are the key id and 32 the public key, 42 in all.
    ASSERT_EQ((*key).size(), 2 + 8 + 32);
    EXPECT_EQ((*key).left(2), "Ed");
    // The comment names the key id: its 8 bytes read as a little-endian number, in hex.
    std::uint64_t id = 0;
    // Goes from the last id byte to the first, so the first ends up lowest: bytes 01 02 followed
    // by zeros give 0x201.
    for (int i = 7; i >= 0; --i)
        id = id << 8 | std::uint8_t((*key)[2 + i]);
    // number() drops leading zeros, so the text is padded to 16 digits: 0x201 becomes
    // 0000000000000201.
    EXPECT_TRUE(lines[0].endsWith(QByteArray::number(qulonglong(id), 16).toUpper().rightJustified(16, '0')));
}

TEST(HostConfig, FactorySeamReplacesOrFailsTheContext)
{
    FactoryGuard guard;
    // A failing factory has to reach the caller; createContext() must not fall back to the
    // built-in context.
    setContextFactory([]() -> AppContext { throw std::runtime_error("forced"); });
    EXPECT_THROW(createContext(), std::runtime_error);

    setContextFactory([] {
        AppContext context;
        context.config.identifier = "test.brivo";
        return context;
    });
    EXPECT_EQ(createContext().config.identifier, "test.brivo");

    // Checks the reset itself, apart from the guard, which would only run after the last
    // expectation.
    setContextFactory({});
    EXPECT_EQ(createContext().config.identifier, "app.brivo");
}
