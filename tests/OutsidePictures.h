#pragma once

// SVG pictures that name things outside themselves, and a folder where what they name
// exists and can tell whether it was opened: a red picture under each name (absolute,
// relative, as an "http:" address read as a path) and a named pipe, which a reader
// blocks on.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace brivo::testing {

inline QByteArray pngBytes(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

inline QByteArray redPng()
{
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    return pngBytes(red);
}

// Whether any pixel is mostly red: what the referenced pictures would show.
inline bool showsRed(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = argb.pixel(x, y);
            if (qAlpha(p) > 128 && qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80)
                return true;
        }
    return false;
}

class OutsideFiles {
public:
    struct Case {
        std::string name;
        QByteArray svg;
    };

    // The working folder moves into the temporary one while this lives: relative names
    // resolve there.
    OutsideFiles()
        : previous_(QDir::currentPath())
    {
        const QString root = dir_.path();
        QDir(root).mkpath(QStringLiteral("http:/host"));
        for (const QString& name : { QStringLiteral("secret.png"), QStringLiteral("relative.png"),
                 QStringLiteral("http:/host/x.png"), QStringLiteral("pipe#x") })
            write(root + '/' + name, redPng());
        write(root + "/red.css", "rect { fill: red }");
        pipe_ = (root + "/pipe").toStdString();
        ::mkfifo(pipe_.c_str(), 0600);
        QDir::setCurrent(root);
        watcher_ = std::thread([this] { watch(); });
    }

    ~OutsideFiles()
    {
        stop_ = true;
        watcher_.join();
        QDir::setCurrent(previous_);
    }

    QString path(const QString& name) const { return dir_.path() + '/' + name; }

    // Whether anything opened the named pipe to read it.
    bool pipeOpened() const { return pipeOpened_; }

    // Pictures of 40 x 40 whose only content comes from outside.
    std::vector<Case> cases() const
    {
        auto image = [](const QString& href) {
            return QStringLiteral(
                R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                R"(width="40" height="40"><image x="0" y="0" width="40" height="40" xlink:href="%1"/></svg>)")
                .arg(href)
                .toUtf8();
        };
        const QByteArray nested = image(path("pipe")).toBase64();
        return {
            { "absolute path", image(path("secret.png")) },
            { "named pipe", image(path("pipe")) },
            { "http address", image("http://host/x.png") },
            { "relative path", image("relative.png") },
            { "fragment on an image", image("pipe#x") },
            { "nested picture naming the pipe",
                image("data:image/svg+xml;base64," + QString::fromLatin1(nested)) },
            { "style sheet instruction",
                QStringLiteral(R"(<?xml version="1.0"?><?xml-stylesheet type="text/css" href="%1"?>)"
                               R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">)"
                               R"(<rect width="40" height="40" fill="blue"/></svg>)")
                    .arg(path("pipe"))
                    .toUtf8() },
        };
    }

    // A picture of 40 x 40 that only shows red through a data: address; it must still.
    static QByteArray insidePicture()
    {
        return QByteArray(
                   R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                   R"(width="40" height="40"><image width="40" height="40" xlink:href="data:image/png;base64,)")
            + redPng().toBase64() + R"("/></svg>)";
    }

private:
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

    // A writer's open without waiting succeeds only while a reader has the pipe open; it
    // also lets a reader blocked in its open go on, to find the pipe empty.
    void watch()
    {
        while (!stop_) {
            const int fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                pipeOpened_ = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    QTemporaryDir dir_;
    QString previous_;
    std::string pipe_;
    std::thread watcher_;
    std::atomic<bool> stop_ { false };
    std::atomic<bool> pipeOpened_ { false };
};

} // namespace brivo::testing
