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
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

bool PeerCredentials(int socketDescriptor, ucred& credentials) {
    socklen_t length = sizeof(credentials);
    return socketDescriptor >= 0 && getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           length == sizeof(credentials);
}

// The process is a zombie (ended, not reaped yet) or gone.
bool ProcessEnded(long pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray text = stat.readAll();
    // The state follows the command name, which may hold blanks and parentheses.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || close + 2 >= text.size() || text.at(close + 2) == 'Z' || text.at(close + 2) == 'X';
}

} // namespace

long PeerUserId(int socketDescriptor) {
    ucred credentials{};
    return PeerCredentials(socketDescriptor, credentials) ? static_cast<long>(credentials.uid) : -1;
}

long PeerProcessId(int socketDescriptor) {
    ucred credentials{};
    return PeerCredentials(socketDescriptor, credentials) && credentials.pid > 0 ? static_cast<long>(credentials.pid)
                                                                                 : -1;
}

bool WaitForProcessEnd(long pid, const QDeadlineTimer& deadline) {
    if (pid <= 0) {
        return true;
    }
    // A process descriptor becomes readable when the process ends; without one (an old kernel),
    // the process table is looked at now and then.
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (handle < 0) {
        if (errno == ESRCH) {
            return true;
        }
        while (!ProcessEnded(pid)) {
            if (deadline.hasExpired()) {
                return false;
            }
            QThread::msleep(5);
        }
        return true;
    }
    pollfd entry{handle, POLLIN, 0};
    int ready = 0;
    do {
        const qint64 left = deadline.remainingTime();
        ready = poll(&entry, 1, left < 0 ? -1 : static_cast<int>(std::min<qint64>(left, 60000)));
    } while ((ready < 0 && errno == EINTR) || (ready == 0 && !deadline.hasExpired()));
    close(handle);
    return ready > 0;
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
    return Deliver(message, tag, waitForAnswer ? Await::Answer : Await::Nothing, connectMs, answerMs);
}

SingleInstance::Delivery SingleInstance::SendAndWaitForEnd(std::uint32_t message, std::uint32_t tag, int connectMs,
                                                           int answerMs) const {
    return Deliver(message, tag, Await::End, connectMs, answerMs);
}

SingleInstance::Delivery SingleInstance::Deliver(std::uint32_t message, std::uint32_t tag, Await await, int connectMs,
                                                 int answerMs) const {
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
    // The process that listens, known while it is connected: whose end an ending request waits for.
    const long peer = await == Await::End ? PeerProcessId(static_cast<int>(socket.socketDescriptor())) : -1;
    // A stopped instance still has its connections accepted by the system, and even the request's
    // bytes are taken into its socket buffer: only the answer tells that it runs.
    const QDeadlineTimer answerDeadline(answerMs);
    const auto bytes = EncodeRequest(message, tag);
    socket.write(bytes.data(), REQUEST_BYTES);
    if (!socket.waitForBytesWritten(std::max<qint64>(1, answerDeadline.remainingTime()))) {
        return socket.state() == QLocalSocket::ConnectedState ? Delivery::NoAnswer : Delivery::NoInstance;
    }
    if (await == Await::Nothing) {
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
    if (await == Await::End && !WaitForProcessEnd(peer, answerDeadline)) {
        return Delivery::NoAnswer;
    }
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
    if (bytes.size() != REQUEST_BYTES) {
        // The bytes counted were not there to read: no request can be made of what was.
        socket->abort();
        return;
    }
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
