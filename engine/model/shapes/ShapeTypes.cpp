/*
 * Ties the type names to the C++ classes that an instantiator creates for them. Each name must
 * match the type atom its class sets, as Text does with "Text", and a new document type needs both
 * an include and a registration here.
 */
#include "engine/model/shapes/ShapeTypes.h"

#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Ellipse.h"
#include "engine/model/shapes/Embed.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Freehand.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Highlighter.h"
#include "engine/model/shapes/Icon.h"
#include "engine/model/shapes/Image.h"
#include "engine/model/shapes/Mirror.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/model/shapes/Text.h"

namespace brivo {

void registerShapeTypes(Instantiator& i)
{
    i.registerType<Shape>("Shape");
    i.registerType<Doc>("Doc");
    i.registerType<Page>("Page");
    i.registerType<Box>("Box");
    // The name and the class differ here: the type is "Path", while the class is PathShape, since
    // Path already names the point list used by Canvas.
    i.registerType<PathShape>("Path");
    i.registerType<Rectangle>("Rectangle");
    i.registerType<Ellipse>("Ellipse");
    i.registerType<Text>("Text");
    i.registerType<Image>("Image");
    i.registerType<Group>("Group");
    i.registerType<Icon>("Icon");
    i.registerType<Line>("Line");
    i.registerType<Connector>("Connector");
    i.registerType<Freehand>("Freehand");
    i.registerType<Highlighter>("Highlighter");
    i.registerType<Frame>("Frame");
    i.registerType<Mirror>("Mirror");
    i.registerType<Embed>("Embed");
}

} // namespace brivo
