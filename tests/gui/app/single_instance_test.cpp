// One instance per user: the lock, the hand-over of OPEN and KILL, stale locks and foreign peers.
#include "gui/app/main_ids.h"
#include "gui/app/single_instance.h"

#include <QLocalSocket>
#include <QTest>

#include "temp_folder.h"
#include "wait_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quorvel::app::test {
namespace {

// Plays both sides of the hand-over between a running instance and a later start, with a temporary
// folder as the meeting place. One SingleInstance claims the folder and gets a handler; another
// object on the same folder sends. Send blocks until it has an outcome, so where an owner exists
// it runs on a thread of its own while ASSERT_SOON keeps the test's event loop turning to serve
// it. Outcomes come back through atomics. The last test forks instead, because the sender there
// must belong to another user.
struct Request {
    std::uint32_t message;
    std::uint32_t tag;
};

// GoogleTest builds a new fixture for each test, so no lock or socket carries over from one test
// to the next.
class SingleInstanceTest : public ::testing::Test {
protected:
    std::filesystem::path Runtime() const { return runtime.Path(); }

    quorvel::test::TempFolder runtime{"quorvel-runtime"};
};

TEST_F(SingleInstanceTest, SecondClaimFindsTheFirstAndHandsOverItsRequests) {
    SingleInstance first(Runtime());
    ASSERT_EQ(first.TryClaim(), SingleInstance::Claim::Owner);
    struct stat info {};
    // The claim itself makes the folder, and it must be closed to group and others.
    ASSERT_EQ(stat((Runtime() / "Quorvel").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    std::vector<Request> received;
    first.SetHandler([&](std::uint32_t message, std::uint32_t tag) { received.push_back({message, tag}); });

    SingleInstance second(Runtime());
    EXPECT_EQ(second.TryClaim(), SingleInstance::Claim::Running);
    // The asking side blocks, so it runs beside the event loop that answers.
    std::atomic<bool> sent{false};
    std::thread asker([&] { sent = second.Send(WM_MAIN_OPEN, TAG_OPEN, true) == SingleInstance::Delivery::Done; });
    ASSERT_SOON(sent.load());
    asker.join();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, WM_MAIN_OPEN);
    EXPECT_EQ(received[0].tag, TAG_OPEN);
}

TEST_F(SingleInstanceTest, KillWaitsUntilTheHandlingIsDone) {
    SingleInstance first(Runtime());
    ASSERT_EQ(first.TryClaim(), SingleInstance::Claim::Owner);
    // In sent, -1 stands for a Send that has not returned yet; any other value is a Delivery.
    std::atomic<bool> handled{false};
    std::atomic<bool> answeredBeforeHandled{false};
    std::atomic<int> sent{-1};
    first.SetHandler([&](std::uint32_t message, std::uint32_t) {
        if (message == WM_MAIN_KILL) {
            // The exit handling takes a while and gives the lock up.
            QTest::qWait(200);
            // The wait above keeps the event loop running for 200 ms, long enough for a premature
            // answer to reach the asking thread and replace the -1.
            answeredBeforeHandled = sent.load() != -1;
            first.Release();
            handled = true;
        }
    });
    std::thread asker([&] { sent = static_cast<int>(SingleInstance(Runtime()).Send(WM_MAIN_KILL, TAG_KILL, true)); });
    ASSERT_SOON(sent.load() == static_cast<int>(SingleInstance::Delivery::Done));
    asker.join();
    EXPECT_TRUE(handled.load());
    EXPECT_FALSE(answeredBeforeHandled.load());
    // The lock is free for the next start.
    SingleInstance next(Runtime());
    // The first object still exists here, so this claim succeeds because the handler called
    // Release, not because the owner was destroyed.
    EXPECT_EQ(next.TryClaim(), SingleInstance::Claim::Owner);
}

TEST_F(SingleInstanceTest, NobodyToAskEndsAtOnce) {
    SingleInstance alone(Runtime());
    EXPECT_EQ(alone.Send(WM_MAIN_KILL, TAG_KILL, true, 0), SingleInstance::Delivery::NoInstance);
}

TEST_F(SingleInstanceTest, AnInstanceThatDoesNotAnswerIsGivenUpOn) {
    // An instance whose requests are never handled, as one that is stopped or hung.
    SingleInstance first(Runtime());
    ASSERT_EQ(first.TryClaim(), SingleInstance::Claim::Owner);
    for (const bool kill : {true, false}) {
        std::atomic<int> sent{-1};
        std::thread asker([&] {
            const auto message = kill ? WM_MAIN_KILL : WM_MAIN_OPEN;
            const auto tag = kill ? TAG_KILL : TAG_OPEN;
            // The third argument asks to wait for the handling. Without a handler that ends in
            // NoAnswer, whereas the next test passes false and gets Done in the same situation.
            sent = static_cast<int>(SingleInstance(Runtime()).Send(message, tag, true, 0, 300));
        });
        ASSERT_SOON(sent.load() != -1);
        asker.join();
        EXPECT_EQ(sent.load(), static_cast<int>(SingleInstance::Delivery::NoAnswer)) << (kill ? "KILL" : "OPEN");
    }
}

TEST_F(SingleInstanceTest, RequestsBeforeTheHandlerWaitForIt) {
    SingleInstance first(Runtime());
    ASSERT_EQ(first.TryClaim(), SingleInstance::Claim::Owner);
    std::atomic<bool> sent{false};
    std::thread asker([&] {
        sent = SingleInstance(Runtime()).Send(WM_MAIN_OPEN, TAG_OPEN, false) == SingleInstance::Delivery::Done;
    });
    ASSERT_SOON(sent.load());
    asker.join();
    std::vector<Request> received;
    first.SetHandler([&](std::uint32_t message, std::uint32_t tag) { received.push_back({message, tag}); });
    // The request was already reported as delivered, so it must have been kept and must reach the
    // late handler exactly once.
    ASSERT_SOON(received.size() == 1u);
}

TEST_F(SingleInstanceTest, AFolderOpenToOthersIsRefused) {
    const std::filesystem::path folder = Runtime() / "Quorvel";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // The umask can narrow the mode given to mkdir: with 077, 0755 would become 0700 and the
    // folder would be accepted. The chmod sets the mode regardless.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    SingleInstance instance(Runtime());
    EXPECT_EQ(instance.TryClaim(), SingleInstance::Claim::Failed);
    EXPECT_FALSE(instance.Error().isEmpty());
}

TEST_F(SingleInstanceTest, AnotherUsersProcessIsIgnored) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    SingleInstance first(Runtime());
    ASSERT_EQ(first.TryClaim(), SingleInstance::Claim::Owner);
    int handled = 0;
    first.SetHandler([&](std::uint32_t, std::uint32_t) { ++handled; });
    // Open the way for the other user, as a careless setup might, so that only the peer check is left.
    chmod(Runtime().c_str(), 0755);
    chmod((Runtime() / "Quorvel").c_str(), 0755);
    // Connecting to a Unix socket needs write permission on it, besides passage through the
    // folders above.
    chmod(first.SocketPath().toLocal8Bit().constData(), 0777);
    const std::string path = first.SocketPath().toStdString();
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first, because after setuid the process may no longer change it.
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(2);
        }
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            _exit(3);
        }
        const unsigned char request[8] = {0x4B, 0x4D, 0, 0, 0x4B, 0x49, 0x4C, 0x4C}; // WM_MAIN_KILL, KILL
        if (write(fd, request, sizeof(request)) != 8) {
            _exit(4);
        }
        char answer[4];
        // The read blocks until the owner answers or closes the connection. Exit code 5 means an
        // answer came, 0 that none did; 2, 3 and 4 tell which earlier step failed.
        _exit(read(fd, answer, sizeof(answer)) > 0 ? 5 : 0);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    // Polling with WNOHANG keeps the event loop running. A blocking waitpid would deadlock: the
    // child waits for its connection to be closed, and this loop has to close it.
    ASSERT_SOON(waitpid(child, &status, WNOHANG) == child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0); // connected, sent, and the connection was closed unanswered
    EXPECT_EQ(first.RefusedPeers(), 1);
    // Gives a request that slipped through time to reach the handler before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(handled, 0);
}

} // namespace
} // namespace quorvel::app::test
