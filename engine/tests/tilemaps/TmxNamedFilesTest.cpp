// File names inside a map — an external tileset's "source" and a tileset's
// image — are followed only to regular files inside the bundle: every
// hostile name is "not found", and a valid name in a subfolder loads.
#include <cstdlib>

#include "engine/tests/tilemaps/TileMapTestSupport.h"
#include "engine/tilemaps/CCTMXTiledMap.h"
#include "engine/tilemaps/CCTMXXMLParser.h"
#include "platform/core/testing/HostileNames.h"
#include "platform/core/testing/Isolated.h"
#include "platform/core/testing/LogExpectations.h"

namespace tilemaptest {
namespace {

class TmxNamedFilesTest : public TileMapTest {
protected:
    // A tree whose valid files hold `content`, made the loading bundle.
    core::testing::HostileNameTree treeOf(const std::string& content, const std::string& extension) {
        core::testing::HostileNameTree tree =
            core::testing::makeHostileNameTree(file("tree"), content, extension);
        core::Bundle::setMainBundle(core::Bundle::bundleWithPath(tree.bundle).get());
        return tree;
    }
    // The map at the bundle's root (a name from data starts there).
    static core::Ref<CCTMXMapInfo> parseMap(const core::testing::HostileNameTree& tree,
                                            const std::string& body) {
        testassets::writeText(tree.bundle + "/level.tmx", mapXml("orthogonal", 1, 1, 32, 32, body));
        return CCTMXMapInfo::formatWithTMXFile(tree.bundle + "/level.tmx");
    }
};

TEST_F(TmxNamedFilesTest, ExternalTilesetNamesStayInTheBundle) {
    const std::string tileset = "<tileset name=\"outer\" tilewidth=\"32\" tileheight=\"32\"/>\n";
    const core::testing::HostileNameTree tree = treeOf(tileset, ".tsx");
    auto tilesetsFor = [&](const std::string& name) {
        core::Ref<CCTMXMapInfo> info = parseMap(tree, "<tileset firstgid=\"1\" source=\"" + name + "\"/>\n");
        return info ? info->tilesets().size() : size_t(99);
    };
    for (const auto& [name, what] : core::testing::hostileReferencedNames(tree)) {
        SCOPED_TRACE(name + ": " + what);
        const std::string& named = name;  // clang 14 cannot capture a structured binding
        core::testing::NameRefusals refusals;
        EXPECT_TRUE(core::testing::runsWithinLimits([&] {
            if (tilesetsFor(named) != 0) std::_Exit(1);  // a file outside was read
        }));
        EXPECT_TRUE(refusals.named(named));
    }
    EXPECT_EQ(tilesetsFor(tree.validName()), 1u);
}

TEST_F(TmxNamedFilesTest, TilesetImageNamesStayInTheBundle) {
    const core::testing::HostileNameTree tree = treeOf("not decoded while parsing", ".png");
    auto imageFor = [&](const std::string& name) {
        core::Ref<CCTMXMapInfo> info = parseMap(tree, tilesetXml(1, name));
        return info && info->tilesets().size() == 1 ? info->tilesets()[0]->sourceImage() : std::string("?");
    };
    for (const auto& [name, what] : core::testing::hostileReferencedNames(tree)) {
        SCOPED_TRACE(name + ": " + what);
        const std::string& named = name;  // see above
        core::testing::NameRefusals refusals;
        EXPECT_TRUE(core::testing::runsWithinLimits([&] {
            if (!imageFor(named).empty()) std::_Exit(1);  // named anyway: it would be loaded
        }));
        EXPECT_TRUE(refusals.named(named));
    }
    EXPECT_EQ(imageFor(tree.validName()), tree.bundle + "/sub/ok.png");
}

TEST_F(TmxNamedFilesTest, AMapWhoseTilesetImageWasRefusedFailsWithAClearAssertion) {
    core::testing::expectLog("leads out of");
    core::testing::expectLog("TMX: cannot load the tileset image ''");
    const core::testing::HostileNameTree tree = treeOf("", ".png");
    testassets::writeText(tree.bundle + "/level.tmx",
                          mapXml("orthogonal", 1, 1, 32, 32,
                                 tilesetXml(1, "../outside/secret.png") + layerXml("ground", 1, 1, {1})));
    expectAssertion([&] { CCTMXTiledMap::tiledMapWithTMXFile(tree.bundle + "/level.tmx"); },
                    "TMX: cannot load the tileset image ''");
}

}  // namespace
}  // namespace tilemaptest
