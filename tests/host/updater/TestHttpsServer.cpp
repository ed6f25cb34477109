/*
 * Runs a small HTTPS server on the local machine for tests. Construction calls the openssl program
 * to make a certificate authority and a server certificate signed by it, loads them and starts
 * listening; the first failing step stores its message in m_error and ends the setup. Requests are
 * then answered from m_routes and counted by path in m_hits, one request per connection.
 */
#include "TestHttpsServer.h"

#include <QFile>
#include <QSslKey>
#include <QSslSocket>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace brivo::test {

namespace {

// The two extension sections are picked by name on the command line: ca_ext may sign certificates,
// server_ext may not. The subjectAltName entry is needed because clients match an IP address
// against it.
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

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// posix_spawn rather than QProcess: the thread checker's runtime cannot follow the clone()
// QProcess starts its child with (it aborts in the child), and this fixture runs under it.
QString runOpenssl(const QString& folder, const QStringList& arguments)
{
    // The first element is the program name, as argv requires.
    std::vector<QByteArray> texts { "openssl" };
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    // Holds pointers into texts, which must therefore stay alive and unchanged until the child has
    // been started.
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const QByteArray errors = QFile::encodeName(folder + "/openssl.err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child starts in the temporary folder, so the relative names in its arguments, such as
    // ca.pem, are found and created there.
    posix_spawn_file_actions_addchdir_np(&actions, QFile::encodeName(folder).constData());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Error output goes to a file that is emptied on each run, so the message below contains the
    // text of this run alone.
    posix_spawn_file_actions_addopen(&actions, 2, errors.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int error = posix_spawnp(&child, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // An empty result means success, which takes a started child, a completed wait, a normal end
    // and exit code 0.
    if (error == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    return "openssl " + arguments.join(' ') + " failed: "
        + (error ? QString::fromLocal8Bit(std::strerror(error)) : QString("exit status %1").arg(status)) + " "
        + QString::fromUtf8(readFile(folder + "/openssl.err"));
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
    // Closing flushes the buffered text; openssl must find the complete file when it starts.
    config.close();
    // -nodes leaves the private keys without a passphrase, so they can be loaded below without
    // asking for one.
    const QStringList common = { "req", "-x509", "-config", "openssl.cnf", "-newkey", "ec", "-pkeyopt",
        "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2" };
    m_error = runOpenssl(folder,
        common
            + QStringList { "-extensions", "ca_ext", "-subj", "/CN=Brivo Test CA", "-keyout", "ca.key",
                "-out", "ca.pem" });
    // Runs second because it signs with the ca.pem and ca.key the first call produced.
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
    // The algorithm has to match the elliptic-curve key requested above, or the key would load as
    // null.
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
    // Port 0 lets the system choose a free port, so parallel runs do not collide; url() reads the
    // chosen number back.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        m_error = "cannot listen: " + m_server.errorString();
}

QString TestHttpsServer::url(const QString& path) const
{
    return QString("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

// Also resets the counters, so the next test counts from zero.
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
    // A request can arrive in several pieces. The handler shares this buffer across its calls and
    // waits for the blank line that ends the headers.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        if (!buffer->contains("\r\n\r\n"))
            return;
        // "GET /file HTTP/1.1" splits into three parts, and the second is the path. A line with
        // fewer than two parts gives an empty path.
        const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
        const QString path = requestLine.size() >= 2 ? QString::fromUtf8(requestLine[1]) : QString();
        // Counted before the lookup, so requests for unknown paths are included and then answered
        // with 404.
        ++m_hits[path];
        const Route route = m_routes.value(path, Route { 404, "not found" });
        QByteArray response
            = "HTTP/1.1 " + QByteArray::number(route.status) + " " + reason(route.status) + "\r\n";
        // A 204 response has no body, so it carries neither a length nor content.
        if (route.status != 204)
            response += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
        response += "Connection: close\r\n\r\n";
        if (route.status != 204)
            response += route.body;
        socket->write(response);
        // Closes after the pending bytes have been written, so the response is not cut off. The
        // disconnected signal then deletes the socket.
        socket->disconnectFromHost();
    });
}

} // namespace brivo::test
