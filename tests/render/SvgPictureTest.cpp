/*
 * Checks that SVG pictures are drawn without opening the files they refer to. Test pictures become
 * data URLs, which are decoded directly and also placed in a one-image document that goes through
 * the page export. Red pixels in either result mean that outside content got in. The second test
 * looks at the cleaned SVG text itself.
 */
#include "engine/render/SvgPicture.h"

#include "engine/render/export/PageScene.h"
#include "engine/render/shapes/ShapeRecording.h"
#include "export/ExportFixture.h"
#include "export/PageFixture.h"
#include "tests/OutsidePictures.h"

#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::testing;

namespace {

// Base64 has no quotes or backslashes, so the result can go into the JSON below without escaping.
std::string dataUrl(const QByteArray& svg)
{
    return "data:image/svg+xml;base64," + svg.toBase64().toStdString();
}

std::string documentWithPicture(const QByteArray& svg)
{
    return R"({"type":"Doc","id":"d","children":[{"type":"Page","id":"p","name":"Page","children":[)"
           R"({"type":"Image","id":"i","left":0,"top":0,"width":40,"height":40,"imageWidth":40,)"
           R"("imageHeight":40,"imageData":")"
        + dataUrl(svg) + R"("}]}]})";
}

} // namespace

TEST(SvgPicture, PicturesOnTheCanvasAndInExportsOpenNothingTheyName)
{
    OutsideFiles files;
    for (const OutsideFiles::Case& c : files.cases()) {
        SCOPED_TRACE(c.name);
        const auto image = decodeDataUrlImage(dataUrl(c.svg));
        EXPECT_FALSE(showsRed(image->pixels()));

        test::PageFixture f(documentWithPicture(c.svg));
        PageScene scene(*f.page);
        const QImage exported = test::decode(exportImage(f.canvas, scene, test::optionsWith(1, 0)));
        EXPECT_FALSE(exported.isNull());
        EXPECT_FALSE(showsRed(exported));
    }
    // Asked after the last case, so an opening by one of them fails the test even where no red was
    // drawn.
    EXPECT_FALSE(files.pipeOpened());

    // What a picture holds itself still shows.
    EXPECT_TRUE(showsRed(decodeDataUrlImage(dataUrl(OutsideFiles::insidePicture()))->pixels()));
}

TEST(SvgPicture, CleaningKeepsThePictureAndRefusesWhatIsNotOne)
{
    const QByteArray svg
        = R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY e "blue">]>)"
          R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)"
          R"(<defs><linearGradient id="g" xlink:href="#h"/></defs><!-- note -->)"
          R"(<style><![CDATA[rect { stroke: red }]]></style>)"
          R"(<rect fill="&e;"/><use xlink:href="#g"/><use xlink:href="other.svg#g"/>)"
          R"(<image href="/etc/x.png"/><image xlink:href=" data:,x"/></svg>)";
    const std::optional<QByteArray> clean = svgWithoutOutsideReferences(svg);
    ASSERT_TRUE(clean);
    // References within the document stay. The entity is replaced by its value, which is why
    // fill="blue" appears once the declaration is gone.
    for (const char* kept :
        { R"(xlink:href="#h")", R"(<use xlink:href="#g"/>)", "<![CDATA[rect { stroke: red }]]>",
            R"(fill="blue")", R"(xmlns:xlink="http://www.w3.org/1999/xlink")" })
        EXPECT_TRUE(clean->contains(kept)) << kept << "\n" << clean->constData();
    // The leading space in " data:,x" must not save that reference from removal.
    for (const char* gone : { "other.svg", "/etc/x.png", "data:,x", "note", "ENTITY" })
        EXPECT_FALSE(clean->contains(gone)) << gone << "\n" << clean->constData();

    // The length is given because the second sample ends in a zero byte, where a plain C string
    // would stop.
    for (const QByteArray& bad : { QByteArray("<svg><image href='x'>"), QByteArray("\x1f\x8b\x08\x00", 4),
             QByteArray("<svg>&undeclared;</svg>") })
        EXPECT_FALSE(svgWithoutOutsideReferences(bad)) << bad.constData();
}
