/*
 * Opens native file dialogs and message boxes without blocking and answers when the user is done.
 * Each dialog is created on the heap, deletes itself on close and shares one OnceResponder between
 * its finished and destroyed signals. In a normal close both signals fire, finished first, so the
 * second answer is dropped. Picked paths are added to the FsScope before the answer goes out.
 */
#include "host/services/DialogService.h"

#include "host/services/FsScope.h"
#include "host/services/ServiceSupport.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace brivo::host {

namespace {
// Answers once: when the dialog finishes, or with a rejection when it goes away first.
struct OnceResponder {
    Responder respond;
    bool done = false;
    void operator()(HostReply reply)
    {
        if (done)
            return;
        // Set before answering, so a later signal finds the flag and does nothing.
        done = true;
        respondLater(respond, std::move(reply));
    }
};

// Builds Qt's filter text: name "Images" with extensions png and jpg gives "Images (*.png *.jpg)",
// and several filters are joined with ";;". A filter without any text extension is left out, and a
// value that is not an array gives an empty string.
QString nameFilters(const Json& filters)
{
    if (!filters.is_array())
        return {};
    QStringList list;
    for (const Json& filter : filters) {
        QString label = toQString(stringArg(filter, "name").value_or("Files"));
        QStringList patterns;
        for (const Json& ext : objectMember(filter, "extensions")) {
            if (ext.is_string())
                patterns << "*." + toQString(ext.get<std::string>());
        }
        if (!patterns.isEmpty())
            list << label + " (" + patterns.join(' ') + ")";
    }
    return list.join(";;");
}

// Any kind other than "warning" and "error", including the default "info", gets the information
// icon.
QMessageBox::Icon iconFor(const std::string& kind)
{
    if (kind == "warning")
        return QMessageBox::Warning;
    if (kind == "error")
        return QMessageBox::Critical;
    return QMessageBox::Information;
}
} // namespace

DialogService::DialogService(std::shared_ptr<FsScope> scope, QWidget* parent)
    : m_scope(std::move(scope))
    , m_parent(parent)
{ }

void DialogService::invoke(const std::string& command, const Json& args, Responder respond)
{
    if (command == "open" || command == "save") {
        openFileDialog(command == "save", optionsArg(args), std::move(respond));
        return;
    }
    if (command == "message" || command == "ask" || command == "confirm") {
        openMessageBox(command, args, std::move(respond));
        return;
    }
    respondLater(respond, HostReply::reject(unknownCommand(name(), command)));
}

void DialogService::openFileDialog(bool save, const Json& options, Responder respond)
{
    // Both options count only for opening; a save dialog ignores them and picks a single file.
    const bool directory = !save && boolArg(options, "directory", false);
    const bool multiple = !save && boolArg(options, "multiple", false);
    // m_parent is a QPointer, so a window that is already gone gives null and the dialog opens
    // without a parent.
    auto* dialog = new QFileDialog(m_parent, toQString(stringArg(options, "title").value_or("")));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (auto path = stringArg(options, "defaultPath")) {
        QFileInfo info(toQString(*path));
        // An existing folder is opened itself. Otherwise the last part is taken as a file name:
        // for "/work/a.txt" the dialog shows /work with a.txt preselected.
        if (info.isDir()) {
            dialog->setDirectory(info.absoluteFilePath());
        } else {
            dialog->setDirectory(info.absolutePath());
            dialog->selectFile(info.fileName());
        }
    }
    if (save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
    } else if (directory) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (QString filters = nameFilters(objectMember(options, "filters")); !filters.isEmpty())
        dialog->setNameFilter(filters);

    auto once = std::make_shared<OnceResponder>(OnceResponder { std::move(respond) });
    // A local copy lets the handler below hold the scope by value, so the scope stays alive and
    // the handler does not depend on this service.
    std::shared_ptr<FsScope> scope = m_scope;
    QObject::connect(
        dialog, &QFileDialog::finished, dialog, [dialog, once, scope, directory, multiple](int result) {
            // Cancelling is a normal outcome and answers null, not a rejection. The empty check
            // also guarantees that picked.front() below has an element.
            if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
                (*once)(HostReply::resolve(nullptr));
                return;
            }
            Json picked = Json::array();
            for (const QString& file : dialog->selectedFiles()) {
                const QString path = QDir::toNativeSeparators(file);
                // The path joins the scope before the answer is sent, so the caller can use it as
                // soon as it arrives.
                if (directory)
                    scope->allowDirectory(path);
                else
                    scope->allowFile(path);
                picked.push_back(toStdString(path));
            }
            (*once)(HostReply::resolve(multiple ? picked : picked.front()));
        });
    // Covers a dialog destroyed without finishing, for example together with its parent window. By
    // then the dialog is being torn down, so the handler touches only the responder.
    QObject::connect(
        dialog, &QObject::destroyed, [once] { (*once)(HostReply::reject("The dialog was closed")); });
    dialog->open();
}

void DialogService::openMessageBox(const std::string& command, const Json& args, Responder respond)
{
    const std::string kind = stringArg(args, "kind").value_or("info");
    auto* box = new QMessageBox(m_parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(iconFor(kind));
    box->setWindowTitle(toQString(stringArg(args, "title").value_or("")));
    box->setText(toQString(stringArg(args, "message").value_or("")));

    // "ask" and "confirm" answer true or false; "message" has one button and answers "Ok" however
    // it is closed.
    const bool question = command != "message";
    QString okLabel = toQString(stringArg(args, "okButtonLabel").value_or(""));
    QString cancelLabel = toQString(stringArg(args, "cancelButtonLabel").value_or(""));
    QPushButton* ok = nullptr;
    if (command == "ask") {
        ok = box->addButton(okLabel.isEmpty() ? QMessageBox::tr("Yes") : okLabel, QMessageBox::YesRole);
        box->addButton(cancelLabel.isEmpty() ? QMessageBox::tr("No") : cancelLabel, QMessageBox::NoRole);
    } else {
        ok = box->addButton(okLabel.isEmpty() ? QMessageBox::tr("OK") : okLabel, QMessageBox::AcceptRole);
        if (question) {
            QPushButton* cancel = box->addButton(
                cancelLabel.isEmpty() ? QMessageBox::tr("Cancel") : cancelLabel, QMessageBox::RejectRole);
            // Makes Escape and the window's close button count as Cancel, so they answer false.
            box->setEscapeButton(cancel);
        }
    }
    box->setDefaultButton(ok);

    auto once = std::make_shared<OnceResponder>(OnceResponder { std::move(respond) });
    QObject::connect(box, &QMessageBox::finished, box, [box, ok, once, question](int) {
        // The clicked button is compared because buttons added with custom text give no meaningful
        // standard result code.
        const bool accepted = box->clickedButton() == ok;
        (*once)(HostReply::resolve(question ? Json(accepted) : Json("Ok")));
    });
    // Unlike a file dialog, a box that goes away unanswered does not reject: a question counts as
    // declined and a message as seen.
    QObject::connect(box, &QObject::destroyed,
        [once, question] { (*once)(HostReply::resolve(question ? Json(false) : Json("Ok"))); });
    box->open();
}

} // namespace brivo::host
