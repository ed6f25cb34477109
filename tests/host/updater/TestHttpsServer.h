#pragma once

// A tiny HTTPS server on 127.0.0.1 for updater tests, with a certificate authority and a
// server certificate made for the occasion by the openssl command.

#include <QByteArray>
#include <QMap>
#include <QSslCertificate>
#include <QSslServer>
#include <QString>
#include <QTemporaryDir>

namespace brivo::test {

class TestHttpsServer : public QObject {
public:
    struct Route {
        int status = 200;
        QByteArray body;
    };

    TestHttpsServer();

    // Empty when the server runs, else why it does not.
    QString error() const { return m_error; }
    QSslCertificate caCertificate() const { return m_ca; }
    QString url(const QString& path) const;

    void setRoute(const QString& path, Route route) { m_routes[path] = std::move(route); }
    void clearRoutes();
    int hits(const QString& path) const { return m_hits.value(path); }
    int totalHits() const;

private:
    void serve(QSslSocket* socket);

    QTemporaryDir m_dir;
    QSslServer m_server;
    QSslCertificate m_ca;
    QString m_error;
    QMap<QString, Route> m_routes;
    QMap<QString, int> m_hits;
};

} // namespace brivo::test
