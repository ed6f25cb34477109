#include "engine/view/ImageFileDialog.h"

#include "engine/editor/Editor.h"

#include <QApplication>
#include <QFileDialog>
#include <QWidget>
#include <memory>

namespace brivo {

namespace {

QString nameFilter(const ImageFileFilter& filter)
{
    QStringList patterns;
    for (const QString& extension : filter.extensions)
        patterns << "*" + extension;
    return filter.description + " (" + patterns.join(' ') + ")";
}

} // namespace

ImageFileChooser imageFileDialogChooser()
{
    return [](Editor& editor, const ImageFileFilter& filter,
               std::function<void(std::optional<ImageFile>)> done) {
        QWidget* parent = dynamic_cast<QWidget*>(editor.host());
        if (!parent)
            parent = QApplication::activeWindow();
        auto* dialog = new QFileDialog(parent, QString(), QString(), nameFilter(filter));
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(nameFilter(filter));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto answered = std::make_shared<bool>(false);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done, answered](const QString& path) {
            if (*answered)
                return;
            *answered = true;
            done(ImageFile::fromPath(path));
        });
        QObject::connect(dialog, &QDialog::finished, dialog, [done, answered](int) {
            if (*answered)
                return;
            *answered = true;
            done(std::nullopt);
        });
        dialog->open();
    };
}

void installImageFileDialog(Editor& editor)
{
    auto it = editor.handlers.find("Image");
    auto* tool = it == editor.handlers.end() ? nullptr : dynamic_cast<ImageFactoryHandler*>(it->second);
    if (tool && !tool->chooser)
        tool->chooser = imageFileDialogChooser();
}

} // namespace brivo
