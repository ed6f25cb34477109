#pragma once

// Asks for one picture file on activation and inserts it at the centre of
// the view in one "insert" action; then, inserted or not, the tool
// completes. The chooser answers later, never from inside activation, so
// the tool's events keep their order.

#include "engine/editor/ImageLoader.h"
#include "engine/editor/tools/Handler.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace brivo {

struct ImageFileFilter {
    QString description;
    QStringList mimeTypes;
    QStringList extensions;
};

// Calls back once with the chosen file, or none when cancelled.
using ImageFileChooser = std::function<void(
    Editor& editor, const ImageFileFilter& filter, std::function<void(std::optional<ImageFile>)> done)>;

class ImageFactoryHandler : public Handler {
public:
    ImageFactoryHandler();

    // The screen's file dialog in the running program; tests inject their own.
    ImageFileChooser chooser;
    static const ImageFileFilter& fileFilter();

    void onActivate(Editor& editor) override;
    void onDeactivate(Editor& editor) override;

private:
    void insertChosen(Editor& editor, const std::optional<ImageFile>& file);
    // Answers to an earlier activation are dropped.
    int activation_ = 0;
    bool active_ = false;
    // Queued answers check it, so none reaches a tool that is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace brivo
