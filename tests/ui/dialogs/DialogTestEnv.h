/*
 * Supplies dialog tests with file-backed storage and a visible, active window. Storage calls
 * finish before they return, so a test can change a setting and read the file on the next line.
 */
#pragma once

// A temporary profile for the dialog tests: the settings kept as "settings.json" in a
// temporary folder, written synchronously.

#include "app/core/Storage.h"
#include "app/ui/theme/Theme.h"
#include "tests/ui/UiTestApp.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

namespace brivo::ui::testing {

class FolderStorage : public app::Storage {
public:
    explicit FolderStorage(QString folder)
        : m_folder(std::move(folder))
    { }
    // A file that cannot be opened is reported as no value, which differs from an empty text.
    void getItem(const std::string& name, std::function<void(std::optional<std::string>)> done) override
    {
        QFile file(path(name));
        if (!file.open(QIODevice::ReadOnly))
            return done(std::nullopt);
        done(file.readAll().toStdString());
    }
    void setItem(const std::string& name, const std::string& text) override
    {
        // QSaveFile replaces the target only on commit, so a reader does not meet a half-written
        // file.
        QSaveFile file(path(name));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text.data(), static_cast<qint64>(text.size()));
            file.commit();
        }
    }
    void removeItem(const std::string& name) override { QFile::remove(path(name)); }
    QString path(const std::string& name) const { return m_folder + "/" + QString::fromStdString(name); }
    QByteArray read(const std::string& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString m_folder;
};

// Member order matters: the application must exist before the window, and the folder before the
// storage that takes its path.
struct Profile {
    AppReady ready;
    QTemporaryDir dir;
    FolderStorage storage { dir.path() };
    QWidget window;
    Profile()
    {
        // The theme is shared by the whole process, so each profile starts from light.
        Theme::instance().apply(false);
        window.resize(1200, 900);
        window.show();
        QApplication::setActiveWindow(&window);
    }
};

} // namespace brivo::ui::testing
