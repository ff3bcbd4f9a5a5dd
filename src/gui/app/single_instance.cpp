#include "gui/app/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::app {
namespace {

constexpr int REQUEST_BYTES = 8;
constexpr char ANSWER[] = "DONE";
// A peer that connects and sends nothing is dropped after this long, so it cannot hold a socket.
constexpr int REQUEST_TIMEOUT_MS = 3000;

QString QtPath(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

// The request as it travels: message and tag, each 32 bits, little-endian.
std::array<char, REQUEST_BYTES> EncodeRequest(std::uint32_t message, std::uint32_t tag) {
    std::array<char, REQUEST_BYTES> bytes{};
    qToLittleEndian(message, bytes.data());
    qToLittleEndian(tag, bytes.data() + 4);
    return bytes;
}

} // namespace

long PeerUserId(int socketDescriptor) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (socketDescriptor < 0 || getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof(credentials)) {
        return -1;
    }
    return static_cast<long>(credentials.uid);
}

SingleInstance::SingleInstance(const std::filesystem::path& runtimeFolder, QObject* parent)
    : QObject(parent) {
    folder = InstanceFolder(runtimeFolder, error);
    connect(&server, &QLocalServer::newConnection, this, &SingleInstance::Accept);
}

SingleInstance::~SingleInstance() {
    Release();
}

std::filesystem::path SingleInstance::InstanceFolder(const std::filesystem::path& runtimeFolder, QString& error) {
    std::filesystem::path base = runtimeFolder;
    std::string name = "Quorvel";
    if (base.empty() || !base.is_absolute()) {
        // Without a runtime folder the temporary folder is shared with every user: the folder name
        // carries the user id and its owner and mode are checked below.
        base = QFile::encodeName(QDir::tempPath()).toStdString();
        name = "quorvel-" + std::to_string(geteuid());
    }
    const std::filesystem::path folder = base / name;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = QStringLiteral("cannot create %1: %2").arg(QtPath(folder), QString::fromLocal8Bit(strerror(errno)));
        return {};
    }
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = QStringLiteral("%1 is not a folder").arg(QtPath(folder));
        return {};
    }
    if (info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
        error = QStringLiteral("%1 belongs to another user or is open to others").arg(QtPath(folder));
        return {};
    }
    return folder;
}

QString SingleInstance::SocketPath() const {
    return folder.empty() ? QString() : QtPath(folder / INSTANCE_NAME);
}

SingleInstance::Claim SingleInstance::TryClaim() {
    const Claim locked = TryLock();
    return locked == Claim::Owner ? Listen() : locked;
}

SingleInstance::Claim SingleInstance::TryLock() {
    if (folder.empty()) {
        return Claim::Failed;
    }
    lock = std::make_unique<QLockFile>(QtPath(folder / (std::string(INSTANCE_NAME) + ".lock")));
    // Only a holder that is no longer running makes the lock stale, never its age: an instance may
    // run for weeks.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        const auto failure = lock->error();
        lock.reset();
        if (failure == QLockFile::LockFailedError) {
            return Claim::Running;
        }
        error = QStringLiteral("cannot create the lock file in %1").arg(QtPath(folder));
        return Claim::Failed;
    }
    return Claim::Owner;
}

SingleInstance::Claim SingleInstance::Listen() {
    if (!lock) {
        return Claim::Failed;
    }
    // The lock is ours, so a socket file still there was left by an instance that ended.
    QLocalServer::removeServer(SocketPath());
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(SocketPath())) {
        error = QStringLiteral("cannot listen on %1: %2").arg(SocketPath(), server.errorString());
        lock->unlock();
        lock.reset();
        return Claim::Failed;
    }
    owner = true;
    return Claim::Owner;
}

SingleInstance::Delivery SingleInstance::Send(std::uint32_t message, std::uint32_t tag, bool waitForAnswer,
                                              int connectMs, int answerMs) const {
    if (folder.empty()) {
        return Delivery::NoInstance;
    }
    QLocalSocket socket;
    QDeadlineTimer deadline(connectMs);
    for (;;) {
        socket.connectToServer(SocketPath());
        if (socket.waitForConnected(std::max<qint64>(1, deadline.remainingTime()))) {
            break;
        }
        if (deadline.hasExpired()) {
            return Delivery::NoInstance;
        }
        // Not listening yet (or no instance at all): look again shortly.
        QThread::msleep(20);
    }
    // A stopped instance still has its connections accepted by the system, and even the request's
    // bytes are taken into its socket buffer: only the answer tells that it runs.
    const QDeadlineTimer answerDeadline(answerMs);
    const auto bytes = EncodeRequest(message, tag);
    socket.write(bytes.data(), REQUEST_BYTES);
    if (!socket.waitForBytesWritten(std::max<qint64>(1, answerDeadline.remainingTime()))) {
        return socket.state() == QLocalSocket::ConnectedState ? Delivery::NoAnswer : Delivery::NoInstance;
    }
    if (!waitForAnswer) {
        socket.disconnectFromServer();
        return Delivery::Done;
    }
    // The instance answers once it has handled the request; an instance that ends without
    // answering closes the connection, which ends the wait as well.
    QByteArray answer;
    while (socket.state() == QLocalSocket::ConnectedState && answer.size() < 4) {
        if (answerDeadline.hasExpired()) {
            socket.abort();
            return Delivery::NoAnswer;
        }
        if (socket.waitForReadyRead(std::clamp<qint64>(answerDeadline.remainingTime(), 1, 1000))) {
            answer += socket.readAll();
        }
    }
    answer += socket.readAll();
    return Delivery::Done;
}

void SingleInstance::SetHandler(RequestHandler handler_) {
    handler = std::move(handler_);
    if (handler) {
        QTimer::singleShot(0, this, &SingleInstance::RunPending);
    }
}

void SingleInstance::Release() {
    server.close();
    if (lock) {
        lock->unlock();
        lock.reset();
    }
    owner = false;
}

void SingleInstance::Accept() {
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        // The socket folder is the user's own, so only a process of another user running with
        // extra rights could get here; such a process may not steer this one.
        if (PeerUserId(static_cast<int>(socket->socketDescriptor())) != static_cast<long>(geteuid())) {
            ++refusedPeers;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadRequest(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(REQUEST_TIMEOUT_MS, socket, [socket] {
            if (socket->property("request").isNull()) {
                socket->abort();
            }
        });
        ReadRequest(socket);
    }
}

void SingleInstance::ReadRequest(QLocalSocket* socket) {
    if (!socket->property("request").isNull() || socket->bytesAvailable() < REQUEST_BYTES) {
        return;
    }
    const QByteArray bytes = socket->read(REQUEST_BYTES);
    socket->setProperty("request", bytes);
    waiting.append({qFromLittleEndian<std::uint32_t>(bytes.constData()),
                    qFromLittleEndian<std::uint32_t>(bytes.constData() + 4), socket});
    if (handler) {
        RunPending();
    }
}

void SingleInstance::RunPending() {
    while (!waiting.isEmpty() && handler) {
        const Pending request = waiting.takeFirst();
        // The handler may end the program's window (KILL); the answer still goes out before the
        // process ends, so the asking process learns that the exit handling is over.
        handler(request.message, request.tag);
        QLocalSocket* socket = request.socket.data();
        if (socket != nullptr && socket->state() == QLocalSocket::ConnectedState) {
            socket->write(ANSWER, 4);
            socket->waitForBytesWritten(1000);
            socket->disconnectFromServer();
        }
    }
}

} // namespace quorvel::app
