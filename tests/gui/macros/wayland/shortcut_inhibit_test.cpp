// The key-setting dialog under Wayland: while it captures a key as the active window, the compositor
// is asked to pass its shortcuts to the dialog's surface for Qt's seat, and the request ends with the
// capture; a compositor without the protocol leaves Qt's grab working and is named once in the log.
#include "key_setting_fixture.h"
#include "wayland_test_env.h"

#include "gui/macros/composite_ids.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#ifdef QUORVEL_TEST_COMPOSITOR
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>
#endif

#include <string>
#include <vector>

namespace quorvel::app::test {
namespace {

using macros::IDC_PAGE_KEY;
using macros::IDC_PAGE_MEDIA;

class WaylandGrabTest : public KeySettingFixture {
public:
    void SetUp() override {
        if (!quorvel::test::WaylandSkipReason().isEmpty()) {
            GTEST_SKIP() << quorvel::test::WaylandSkipReason().toStdString();
        }
        KeySettingFixture::SetUp();
    }
};

#ifdef QUORVEL_TEST_COMPOSITOR
using Request = quorvel::test::TestCompositor::InhibitRequest;
quorvel::test::TestCompositor& Compositor() {
    return *quorvel::test::Compositor();
}

// The client's id of the dialog's surface, as the compositor sees it.
std::uint32_t SurfaceId(QWidget& window) {
    void* surface =
        QGuiApplication::platformNativeInterface()->nativeResourceForWindow("surface", window.windowHandle());
    return surface == nullptr ? 0 : wl_proxy_get_id(static_cast<wl_proxy*>(surface));
}

// The requests the compositor has seen, "inhibit" and "end", each marked where it was not for
// `surface` on the compositor's seat or came while the surface was already inhibited.
std::vector<std::string> Requests(std::uint32_t surface) {
    std::vector<std::string> seen;
    for (const Request& request : Compositor().InhibitRequests()) {
        std::string text = request.create ? "inhibit" : "end";
        if (request.surface != surface) {
            text += " (another surface)";
        }
        if (request.create && !request.knownSeat) {
            text += " (unknown seat)";
        }
        if (request.alreadyInhibited) {
            text += " (already inhibited)";
        }
        seen.push_back(text);
    }
    return seen;
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) {
        joined += (joined.empty() ? "" : ", ") + text;
    }
    return joined;
}

// The compositor's requests come on its own thread: wait for them, and show them when they differ.
#define EXPECT_REQUESTS(surface, ...)                                                                                  \
    EXPECT_TRUE(Soon([&] { return Requests(surface) == std::vector<std::string>{__VA_ARGS__}; }))                      \
        << Joined(Requests(surface))

TEST_F(WaylandGrabTest, TheCompositorPassesItsShortcutsToTheActiveDialogWhileAKeyIsCaptured) {
    Compositor().OfferInhibitManager(true);
    Compositor().ClearInhibitRequests();
    StartWithKeyboard();
    OpenFor(ID_KEY_A);
    // The compositor's activation reaches Qt's active window a little later.
    ASSERT_SOON(Dialog().KeyboardGrabbed());
    const std::uint32_t surface = SurfaceId(Dialog());
    ASSERT_NE(surface, 0u);
    EXPECT_REQUESTS(surface, "inhibit");

    // Another page captures nothing; back on the key page the request is made again.
    Click(IDC_PAGE_MEDIA);
    EXPECT_REQUESTS(surface, "inhibit", "end");
    Click(IDC_PAGE_KEY);
    EXPECT_REQUESTS(surface, "inhibit", "end", "inhibit");

    // A window the compositor activates takes the keys back; when it goes, the dialog is active again.
    QWidget other;
    other.resize(120, 80);
    other.show();
    ASSERT_SOON(QApplication::activeWindow() == &other);
    EXPECT_FALSE(Dialog().KeyboardGrabbed());
    EXPECT_REQUESTS(surface, "inhibit", "end", "inhibit", "end");
    other.hide();
    ASSERT_SOON(QApplication::activeWindow() == &Dialog());
    EXPECT_TRUE(Dialog().KeyboardGrabbed());
    EXPECT_REQUESTS(surface, "inhibit", "end", "inhibit", "end", "inhibit");

    Click(ui::IDCANCEL);
    EXPECT_FALSE(Dialog().KeyboardGrabbed());
    EXPECT_REQUESTS(surface, "inhibit", "end", "inhibit", "end", "inhibit", "end");
}

QStringList grabLog;
void KeepGrabLog(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (context.category != nullptr && QByteArrayView(context.category) == "quorvel.grab") {
        grabLog << message;
    }
}

TEST_F(WaylandGrabTest, WithoutTheProtocolTheGrabStillHoldsAndTheLogSaysSoOnce) {
    Compositor().OfferInhibitManager(false);
    Compositor().ClearInhibitRequests();
    grabLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&KeepGrabLog);
    StartWithKeyboard();
    for (int open = 0; open < 2; ++open) {
        OpenFor(ID_KEY_A);
        ASSERT_SOON(Dialog().KeyboardGrabbed());
        EXPECT_EQ(QWidget::keyboardGrabber(), &Dialog());
        Click(ui::IDCANCEL);
        EXPECT_FALSE(Dialog().KeyboardGrabbed());
    }
    qInstallMessageHandler(previous);
    Compositor().OfferInhibitManager(true);
    EXPECT_EQ(grabLog.size(), 1) << grabLog.join('\n').toStdString();
    EXPECT_TRUE(Compositor().InhibitRequests().empty());
}
#else
TEST_F(WaylandGrabTest, TheCompositorPassesItsShortcutsToTheActiveDialogWhileAKeyIsCaptured) {}
#endif

} // namespace
} // namespace quorvel::app::test
