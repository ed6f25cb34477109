/*
 * Lets the user pick an image from disk and hands the answer to a callback. Installing puts the
 * chooser into the editor's "Image" handler. Each call of the chooser builds a dialog, lets the
 * application style it and opens it without waiting. The answer comes later through the dialog's
 * signals: an ImageFile for a selected path, nullopt when the dialog ends without one.
 */
#include "engine/view/ImageFileDialog.h"

#include "engine/editor/Editor.h"
#include "engine/editor/EditorHost.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QWidget>
#include <memory>

namespace brivo {

namespace {

// Extensions bring their own dot: "Images" with ".png" and ".jpg" becomes "Images (*.png *.jpg)".
QString nameFilter(const ImageFileFilter& filter)
{
    QStringList patterns;
    for (const QString& extension : filter.extensions)
        patterns << "*" + extension;
    return filter.description + " (" + patterns.join(' ') + ")";
}

// A static inside the function is built on first use, so the setter works however early it is
// called.
std::function<void(QFileDialog&)>& dressing()
{
    static std::function<void(QFileDialog&)> dress;
    return dress;
}

// Pictures are where people keep them, not where the program was started from.
QString startFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

} // namespace

void setImageFileDialogDress(std::function<void(QFileDialog&)> dress)
{
    dressing() = std::move(dress);
}

ImageFileChooser imageFileDialogChooser()
{
    return [](Editor& editor, const ImageFileFilter& filter,
               std::function<void(std::optional<ImageFile>)> done) {
        QWidget* parent = dynamic_cast<QWidget*>(editor.host());
        // The host may be null or no widget at all. Without an active window either, the dialog
        // opens with no parent.
        if (!parent)
            parent = QApplication::activeWindow();
        auto* dialog = new QFileDialog(parent, QString(), startFolder(), nameFilter(filter));
        dialog->setObjectName(QStringLiteral("image-file-dialog"));
        // Qt's own dialog follows the application's theme; a desktop's may not.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(nameFilter(filter));
        // Nothing keeps the pointer after this call, so the dialog must free itself on closing.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        if (dressing())
            dressing()(*dialog);
        // An accepted dialog sends both signals below. They share this flag, and the first handler
        // to set it is the one that calls done.
        auto answered = std::make_shared<bool>(false);
        // The keys after the dialog are the canvas's, whatever held the focus before it.
        QPointer<QWidget> canvas = dynamic_cast<QWidget*>(editor.host());
        auto refocus = [canvas] {
            if (canvas)
                canvas->setFocus(Qt::OtherFocusReason);
        };
        QObject::connect(
            dialog, &QFileDialog::fileSelected, dialog, [done, answered, refocus](const QString& path) {
                if (*answered)
                    return;
                *answered = true;
                refocus();
                done(ImageFile::fromPath(path));
            });
        QObject::connect(dialog, &QDialog::finished, dialog, [done, answered, refocus](int) {
            refocus();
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
    // The cast also gives null for a handler of another type, and the editor is then left as it
    // was.
    auto* tool = dynamic_cast<ImageFactoryHandler*>(editor.getHandler("Image"));
    if (tool && !tool->chooser)
        tool->chooser = imageFileDialogChooser();
}

} // namespace brivo
