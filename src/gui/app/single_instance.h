// One running instance per user: a lock file and a local server in the user's runtime folder. A
// second start finds the lock taken and hands its request (OPEN or KILL) to the running instance.
#pragma once

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

class QLocalSocket;

namespace quorvel::app {

/// The name the lock and the server are made from.
inline constexpr const char* INSTANCE_NAME = "KD40R21C";

/// How long a second start waits for the running instance to answer before it gives up.
inline constexpr int ANSWER_TIMEOUT_MS = 5000;

class SingleInstance : public QObject {
    Q_OBJECT

public:
    /// Runs a request of another process on the GUI thread: (message, tag). The answer is sent
    /// to the asking process when it returns.
    using RequestHandler = std::function<void(std::uint32_t message, std::uint32_t tag)>;

    /// What became of a request to the running instance.
    enum class Delivery {
        Done,       ///< delivered, and answered (or the instance ended) when an answer was awaited
        NoInstance, ///< no instance listens on the socket
        NoAnswer    ///< an instance took the connection but did not answer in time (stopped, hung)
    };

    enum class Claim {
        Owner,   ///< this process is the running instance now
        Running, ///< another instance holds the lock
        Failed   ///< the runtime folder or the lock could not be used (see Error())
    };

    /// `runtimeFolder`: $XDG_RUNTIME_DIR, or empty for a private folder under the temporary folder.
    explicit SingleInstance(const std::filesystem::path& runtimeFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// The folder holding the lock and the socket: created with mode 0700 when missing, and refused
    /// when it belongs to another user or others may enter it.
    static std::filesystem::path InstanceFolder(const std::filesystem::path& runtimeFolder, QString& error);

    /**
     * Takes the lock and starts listening. A lock left behind by a process that has ended is taken
     * over. Requests that arrive before SetHandler() wait until it is set.
     */
    Claim TryClaim();

    /// The first half of TryClaim(): only the lock. Needs no application object, so a second start
    /// can hand over before it opens a display.
    Claim TryLock();
    /// The second half: listening for requests (needs the application object). Claim::Owner or Failed.
    Claim Listen();

    /**
     * Sends a request to the running instance. With `waitForAnswer` the call returns once the
     * instance has handled the request (or has ended), and at the latest after `answerMs`: an
     * instance that is stopped or hung never answers. Connecting is retried for `connectMs` (an
     * instance that is just starting listens a moment after it took the lock).
     */
    Delivery Send(std::uint32_t message, std::uint32_t tag, bool waitForAnswer, int connectMs = 2000,
                  int answerMs = ANSWER_TIMEOUT_MS) const;

    /**
     * Sends a request that ends the running instance (KILL) and returns once its process is gone,
     * at the latest after `answerMs` from the request (NoAnswer then: it is stopped, hung, or did
     * not end).
     */
    Delivery SendAndWaitForEnd(std::uint32_t message, std::uint32_t tag, int connectMs = 2000,
                               int answerMs = ANSWER_TIMEOUT_MS) const;

    void SetHandler(RequestHandler handler);

    /// Stops answering and gives the lock up (the exit handling calls it; a new start may then run).
    void Release();

    bool IsOwner() const { return owner; }
    const QString& Error() const { return error; }
    QString SocketPath() const;

    /// Requests refused because the asking process belongs to another user (for the tests).
    int RefusedPeers() const { return refusedPeers; }

private:
    enum class Await { Nothing, Answer, End };
    Delivery Deliver(std::uint32_t message, std::uint32_t tag, Await await, int connectMs, int answerMs) const;
    void Accept();
    void ReadRequest(QLocalSocket* socket);
    void RunPending();

    std::filesystem::path folder;
    std::unique_ptr<QLockFile> lock;
    QLocalServer server;
    RequestHandler handler;
    struct Pending {
        std::uint32_t message;
        std::uint32_t tag;
        QPointer<QLocalSocket> socket; // gone when the asking process did not wait for the answer
    };
    QList<Pending> waiting; // requests not handled yet
    bool owner = false;
    int refusedPeers = 0;
    QString error;
};

/// The user id of the process at the other end of a connected local socket; -1 when unknown.
long PeerUserId(int socketDescriptor);
/// The process id of the process at the other end of a connected local socket; -1 when unknown.
long PeerProcessId(int socketDescriptor);

/**
 * Waits until process `pid` has ended (its exit, not its reaping: a process that is only waiting to
 * be reaped counts as ended) or `deadline` passes. True when it has ended or never existed.
 */
bool WaitForProcessEnd(long pid, const QDeadlineTimer& deadline);

} // namespace quorvel::app
