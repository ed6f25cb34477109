/*
 * Runs an insertion as a chain of deferred steps: activation queues a timer call, that call opens
 * the chooser, and the chooser's answer goes to insertChosen. Both callbacks give up silently when
 * the tool is gone, inactive or activated anew.
 */
#include "engine/editor/tools/ImageFactoryHandler.h"

#include "engine/editor/Editor.h"
#include "engine/model/ActionName.h"
#include "engine/model/Transaction.h"
#include "engine/model/log.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Image.h"
#include "engine/model/shapes/Page.h"

#include <QTimer>

namespace brivo {

ImageFactoryHandler::ImageFactoryHandler()
    : Handler("Image")
{ }

const ImageFileFilter& ImageFactoryHandler::fileFilter()
{
    static const ImageFileFilter filter { "Image files",
        { "image/png", "image/jpeg", "image/svg+xml", "image/webp" },
        { ".png", ".jpeg", ".jpg", ".svg", ".webp" } };
    return filter;
}

void ImageFactoryHandler::onActivate(Editor& editor)
{
    active_ = true;
    // active_ alone would accept an old answer after leaving and re-entering the tool: a callback
    // holding 1 is dropped once activation_ is 2.
    int activation = ++activation_;
    Editor* target = &editor;
    std::weak_ptr<int> alive = alive_;
    // Queued, so the activation and its announcement finish first.
    QTimer::singleShot(0, [this, target, activation, alive] {
        // alive comes first because the other two tests read members through this.
        if (alive.expired() || activation != activation_ || !active_)
            return;
        if (!target->getCurrentPage() || !chooser) {
            if (!chooser)
                log::warn("No image file chooser is available");
            complete(*target);
            return;
        }
        chooser(*target, fileFilter(), [this, target, activation, alive](std::optional<ImageFile> file) {
            if (alive.expired() || activation != activation_ || !active_)
                return;
            insertChosen(*target, file);
        });
    });
}

void ImageFactoryHandler::onDeactivate(Editor&)
{
    active_ = false;
}

void ImageFactoryHandler::insertChosen(Editor& editor, const std::optional<ImageFile>& file)
{
    auto page = editor.getCurrentPagePtr();
    ShapePtr image;
    if (file && page) {
        try {
            // Made before startAction, so a throw leaves no action open. A cancelled choice or a
            // missing page also leaves image null and skips the insert.
            image = editor.factory.createImage(*file, editor.getCenter());
        } catch (const std::exception& error) {
            log::error(error.what());
            editor.onRefusal.emit(error.what());
        }
    }
    if (image) {
        editor.transform.startAction(ActionName::INSERT);
        editor.transform.transact([&](Transaction& tx) {
            operations::addShape(tx, image, page);
            editor.resolveConstraints(tx, page);
        });
        editor.transform.endAction();
        editor.factory.triggerCreate(image);
    }
    complete(editor);
}

} // namespace brivo
