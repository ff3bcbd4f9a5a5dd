// What the tests of the program share: the simulated keyboard's control functions, the process's
// keyboard session bound to it, a notification area that records what it is asked, and a fresh
// program context (its own folders, recorded message boxes and browser) per test.
#pragma once

#include "lighting/lighting_block.h"
#include "model/configuration_sets.h"

#include "devbridge_sim.h"
#include "gui/app/CKaltruneDlg.h"
#include "gui/app/app_context.h"
#include "gui/app/tray_shell.h"
#include "gui/ui/colour_prompt.h"
#include "gui/ui/file_prompts.h"
#include "qt_temp_folder.h"

#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

// Failed comparisons of texts print the texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace quorvel::app::test {

/// A double click as the window system delivers it: press, release, press, double click, release
/// (QTest's own double click leaves out the second press, which item views wait for).
void DoubleClick(QWidget* widget, QPoint at);

/// The simulated keyboard's control API, from the library the session binds.
struct SimControl {
    static SimControl& Get();

    DevBridgeSimSetAttachedFn setAttached = nullptr;
    DevBridgeSimRaiseConsumerEventFn raiseConsumerEvent = nullptr;
    DevBridgeSimSetFaultsFn setFaults = nullptr;
    DevBridgeSimReadAreaFn readArea = nullptr;
    DevBridgeSimWriteAreaFn writeArea = nullptr;
    DevBridgeSimResetFactoryFn resetFactory = nullptr;
    DevBridgeSimCommandReportCountFn commandReportCount = nullptr;
    DevBridgeSimLedWriteCountFn ledWriteCount = nullptr;
};

/// The keyboard session of the test process, bound to the simulated keyboard once.
DeviceSession& Session();

/**
 * The keyboard's lock held by another thread for the object's life, which the window waits for as
 * for another program's hold (the simulated keyboard of these tests lives in this process only).
 * The window waits `wait` for it from now on.
 */
class KeyboardHeldElsewhere {
public:
    explicit KeyboardHeldElsewhere(std::chrono::milliseconds wait);
    ~KeyboardHeldElsewhere();
    KeyboardHeldElsewhere(const KeyboardHeldElsewhere&) = delete;
    KeyboardHeldElsewhere& operator=(const KeyboardHeldElsewhere&) = delete;

private:
    std::promise<void> release;
    std::thread holder;
};

/// A notification area that remembers every request; there unless a test takes it away.
class RecordingTrayShell : public TrayShell {
public:
    struct Log {
        bool available = true; // false: the desktop has no tray host
        int adds = 0;
        int iconChanges = 0;
        int tipChanges = 0;
        int removes = 0;
        int popups = 0;
        QString tip;
        bool shown = false;
        MouseHandler handler;
    };

    explicit RecordingTrayShell(std::shared_ptr<Log> log)
        : log(std::move(log)) {}
    bool Add(const QIcon&, const QString& tip, QMenu*) override;
    void SetIcon(const QIcon&) override { ++log->iconChanges; }
    void SetTip(const QString& tip) override;
    void Remove() override;
    void PopupMenu(QMenu* menu) override;
    void SetMouseHandler(MouseHandler handler) override { log->handler = std::move(handler); }

private:
    std::shared_ptr<Log> log;
};

/// A message box that was "shown".
struct Shown {
    QtPrompts::Kind kind;
    QString text;
};

/// A fresh program: its own XDG folders, the build tree as program folder, the simulated keyboard
/// plugged in or not, message boxes and the browser recorded.
class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A fresh program context for the program in `folder` (its skin, help and language file), on a
    /// desktop whose LANG is `desktopLocale`, and the language from `languages` when set.
    void UseProgramFolder(const std::filesystem::path& folder);
    /// A program folder in the scratch folder: the build's skin and help, and `languageFile` as the
    /// English language file (none when empty).
    std::filesystem::path ProgramFolderWithLanguage(const std::string& languageFile);
    /// Builds the main window and runs its start (OnInitDialog); the INIT stage follows from the queue.
    CKaltruneDlg& StartWindow(bool attached, bool noAutoOpen = false);
    /// Waits until the handling of keyboard changes is idle with `count` keyboards handled.
    void SettleDevice(int count);
    /// The keyboard unplugged and plugged in again with its key tables unreadable at the arrival: the
    /// window has said so ("MAIN_READ_FAILED", its last message) and shows blank settings instead.
    void ArriveUnread();
    QString Lang(const char* key) const;
    /// Key matrix of a slot as the simulated keyboard holds it.
    std::vector<std::uint8_t> KeyMatrixOf(int slot) const;
    /// Lighting record of a profile as the simulated keyboard holds it.
    LightingBlock LightingRecordOf(int profile) const;
    /// Puts block `slot` of `image` into the simulated keyboard as the key matrix of `slot`, encoded
    /// against its factory matrix as an upload would.
    void PutKeyMatrix(int slot, const ProfileImage& image) const;
    /// Makes `set` the WorkingSet as reading a restored file does: written to a profile file in the
    /// scratch folder and read back. Returns the file.
    std::filesystem::path LoadWorkingSet(WorkingSet& set);

    quorvel::test::QtTempFolder scratch{"quorvel-window"};
    std::string desktopLocale = "en_US.UTF-8";
    std::optional<LanguageSources> languages;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<CKaltruneDlg> window;
    std::shared_ptr<RecordingTrayShell::Log> tray = std::make_shared<RecordingTrayShell::Log>();
    std::vector<Shown> shown;
    std::vector<bool> answers;              // answers of the next questions (No when empty)
    std::vector<QtPrompts::Answer> choices; // answers of the next three-button questions (Cancel when empty)
    std::vector<QStringList> choiceButtons; // the buttons' words of each three-button question asked
    std::vector<ui::FileRequest> fileRequests;
    std::vector<QString> fileAnswers;  // files chosen in the next file dialogs (Cancel when empty)
    std::vector<QColor> colourAsks;    // the colour each colour dialog started from
    std::vector<QColor> colourAnswers; // choices of the next colour dialogs (Cancel when empty)
    std::vector<QUrl> opened;
};

} // namespace quorvel::app::test
