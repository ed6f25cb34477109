#include "TestHttpsServer.h"

#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslSocket>

namespace brivo::test {

namespace {

constexpr char kOpensslConfig[] = R"([req]
distinguished_name = dn
prompt = no
[dn]
CN = 127.0.0.1
[ca_ext]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[server_ext]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1
authorityKeyIdentifier = keyid
subjectKeyIdentifier = hash
)";

QString runOpenssl(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start("openssl", arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return "openssl " + arguments.join(' ') + " failed: " + process.errorString() + " "
            + QString::fromUtf8(process.readAllStandardError());
    return {};
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

TestHttpsServer::TestHttpsServer()
{
    const QString folder = m_dir.path();
    QFile config(folder + "/openssl.cnf");
    if (!config.open(QIODevice::WriteOnly) || config.write(kOpensslConfig) < 0) {
        m_error = "cannot write the openssl configuration";
        return;
    }
    config.close();
    const QStringList common = { "req", "-x509", "-config", "openssl.cnf", "-newkey", "ec", "-pkeyopt",
        "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2" };
    m_error = runOpenssl(folder,
        common
            + QStringList { "-extensions", "ca_ext", "-subj", "/CN=Brivo Test CA", "-keyout", "ca.key",
                "-out", "ca.pem" });
    if (m_error.isEmpty())
        m_error = runOpenssl(folder,
            common
                + QStringList { "-extensions", "server_ext", "-CA", "ca.pem", "-CAkey", "ca.key", "-subj",
                    "/CN=127.0.0.1", "-keyout", "server.key", "-out", "server.pem" });
    if (!m_error.isEmpty())
        return;

    m_ca = QSslCertificate(readFile(folder + "/ca.pem"));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(readFile(folder + "/server.pem")));
    tls.setPrivateKey(QSslKey(readFile(folder + "/server.key"), QSsl::Ec));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients are not asked for certificates
    if (m_ca.isNull() || tls.localCertificate().isNull() || tls.privateKey().isNull()) {
        m_error = "cannot read the test certificates";
        return;
    }
    m_server.setSslConfiguration(tls);
    QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection()))
            serve(socket);
    });
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        m_error = "cannot listen: " + m_server.errorString();
}

QString TestHttpsServer::url(const QString& path) const
{
    return QString("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

void TestHttpsServer::clearRoutes()
{
    m_routes.clear();
    m_hits.clear();
}

int TestHttpsServer::totalHits() const
{
    int total = 0;
    for (int n : m_hits)
        total += n;
    return total;
}

void TestHttpsServer::serve(QSslSocket* socket)
{
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        if (!buffer->contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
        const QString path = requestLine.size() >= 2 ? QString::fromUtf8(requestLine[1]) : QString();
        ++m_hits[path];
        const Route route = m_routes.value(path, Route { 404, "not found" });
        QByteArray response
            = "HTTP/1.1 " + QByteArray::number(route.status) + " " + reason(route.status) + "\r\n";
        if (route.status != 204)
            response += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
        response += "Connection: close\r\n\r\n";
        if (route.status != 204)
            response += route.body;
        socket->write(response);
        socket->disconnectFromHost();
    });
}

} // namespace brivo::test
