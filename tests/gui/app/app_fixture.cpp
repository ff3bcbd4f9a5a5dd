/*
 * Drives the real main window against a simulated keyboard inside the test process. One control
 * table and one device session last for the whole run, while each test gets a new program context
 * in scratch folders. Setup clears the keyboard's faults and settings and installs prompt hooks
 * that log each request and take the next prepared answer. A test then starts the window, waits
 * for the device handling to settle, and compares what the window shows with the bytes read
 * straight from the simulator. Teardown destroys the window before it removes the hooks.
 */
#include "app_fixture.h"
#include "wait_for.h"

#include "device/device_link.h"
#include "device/device_lock.h"
#include "model/key_matrix.h"
#include "profiles/profile_file.h"
#include "profiles/profile_store.h"
#include "text/language_texts.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <dlfcn.h>

namespace quorvel::app::test {

// Returns only once the other thread has the lock, so a test can rely on the keyboard being held
// from the next statement on. The new wait time stays set on the shared session's lock after this
// object is gone.
KeyboardHeldElsewhere::KeyboardHeldElsewhere(std::chrono::milliseconds wait) {
    KeyboardLock& keyboard = Session().Link()->Lock();
    keyboard.SetWait(wait);
    std::promise<void> holding;
    std::future<void> held = holding.get_future();
    // The thread owns the local promise, since the constructor may return while the thread still
    // runs. The lambda is mutable because set_value changes that captured promise.
    holder = std::thread([&keyboard, holding = std::move(holding), letGo = release.get_future()]() mutable {
        const DeviceLock lock(keyboard);
        holding.set_value();
        // Blocks with the lock held; the lock is released when the lambda returns after this.
        letGo.wait();
    });
    held.wait();
}

// The signal has to come before the join: the thread ends only after it, so joining first would
// wait forever.
KeyboardHeldElsewhere::~KeyboardHeldElsewhere() {
    release.set_value();
    holder.join();
}

void DoubleClick(QWidget* widget, QPoint at) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
    const QPointF global = widget->mapToGlobal(QPointF(at));
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &twice);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
}

SimControl& SimControl::Get() {
    static SimControl control = [] {
        SimControl loaded;
        // The same library the session binds: dlopen hands back the one copy of the process.
        void* library = dlopen(DEVBRIDGE_SIM_PATH, RTLD_NOW);
        // All the pointers stay null here, which the fixture's setup detects through setAttached
        // before it calls any of them.
        if (library == nullptr) {
            return loaded;
        }
        // The cast takes its type from the field passed in, so each pointer keeps the signature
        // declared in the header.
        const auto bind = [library](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        };
        bind(loaded.setAttached, "DevBridgeSim_SetAttached");
        bind(loaded.raiseConsumerEvent, "DevBridgeSim_RaiseConsumerEvent");
        bind(loaded.setFaults, "DevBridgeSim_SetFaults");
        bind(loaded.readArea, "DevBridgeSim_ReadArea");
        bind(loaded.writeArea, "DevBridgeSim_WriteArea");
        bind(loaded.resetFactory, "DevBridgeSim_ResetFactory");
        bind(loaded.commandReportCount, "DevBridgeSim_CommandReportCount");
        bind(loaded.ledWriteCount, "DevBridgeSim_LedWriteCount");
        return loaded;
    }();
    return control;
}

DeviceSession& Session() {
    // Lives as long as the process, as the program's does: the library's threads may call it.
    static DeviceSession* const session = [] {
        auto* made = new DeviceSession();
        const BindResult bound = made->Bind(DEVBRIDGE_SIM_PATH);
        // A non-fatal check, because a fatal one can only return from a function without a result.
        // It runs once, so a failed bind is reported in the test that first asks for the session.
        EXPECT_EQ(bound.result, 1) << bound.explanation;
        return made;
    }();
    return *session;
}

// A refused request counts too: with available false, adds still goes up while shown stays false.
bool RecordingTrayShell::Add(const QIcon&, const QString& tip, QMenu*) {
    ++log->adds;
    log->tip = tip;
    log->shown = log->available;
    return log->available;
}

void RecordingTrayShell::SetTip(const QString& tip) {
    ++log->tipChanges;
    log->tip = tip;
}

void RecordingTrayShell::Remove() {
    ++log->removes;
    log->shown = false;
}

void RecordingTrayShell::PopupMenu(QMenu* menu) {
    ++log->popups;
    // What the host does when it opens the menu; the menu itself is not put on the screen.
    emit menu->aboutToShow();
}

void ProgramFixture::SetUp() {
    ASSERT_NE(SimControl::Get().setAttached, nullptr) << "the simulated keyboard's control API is missing";
    // The build tree is the program folder: skin, language file and help page beside the program.
    UseProgramFolder(QUORVEL_BUILD_DIR);
    // Prepared answers are used in order and only by yes/no questions. With answers {true, false}
    // the first question gets yes, the second no, and a third no because the list is empty; other
    // kinds of message leave the list alone.
    QtPrompts::SetHook([this](QtPrompts::Kind kind, const QString& text) {
        shown.push_back({kind, text});
        if (kind == QtPrompts::Kind::AskYesNo && !answers.empty()) {
            const bool yes = answers.front();
            answers.erase(answers.begin());
            return yes;
        }
        return false;
    });
    QtPrompts::SetChoiceHook([this](const QString& text, const QStringList& buttons) {
        shown.push_back({QtPrompts::Kind::AskYesNoCancel, text});
        choiceButtons.push_back(buttons);
        if (choices.empty()) {
            return QtPrompts::Answer::Cancel;
        }
        const QtPrompts::Answer answer = choices.front();
        choices.erase(choices.begin());
        return answer;
    });
    ui::SetFileRequestHook([this](const ui::FileRequest& request) {
        fileRequests.push_back(request);
        if (fileAnswers.empty()) {
            return QString(); // Cancel
        }
        const QString chosen = fileAnswers.front();
        fileAnswers.erase(fileAnswers.begin());
        return chosen;
    });
    ui::SetColourRequestHook([this](const QColor& initial) -> std::optional<QColor> {
        colourAsks.push_back(initial);
        if (colourAnswers.empty()) {
            return std::nullopt; // Cancel
        }
        const QColor chosen = colourAnswers.front();
        colourAnswers.erase(colourAnswers.begin());
        return chosen;
    });
    SimControl& sim = SimControl::Get();
    // The simulator is shared by all tests of the process, so faults and settings left by an
    // earlier one must go before this one starts.
    sim.setFaults("");
    sim.resetFactory();
}

// Replaces the whole context. Setup has already called this once, so a test that changes the
// locale, the languages or the folder calls it again before starting the window.
void ProgramFixture::UseProgramFolder(const std::filesystem::path& folder) {
    const std::string root = scratch.path().toStdString();
    Environment environment;
    environment.Set("HOME", root + "/home");
    environment.Set("XDG_CONFIG_HOME", root + "/config");
    environment.Set("XDG_DATA_HOME", root + "/data");
    environment.Set("XDG_RUNTIME_DIR", root);
    environment.Set("LANG", desktopLocale);
    context = std::make_unique<AppContext>(folder / "quorvel", environment, nullptr, languages);
    context->device = &Session();
    context->libraryPath = DEVBRIDGE_SIM_PATH;
    // The log is shared rather than owned by the shell, so tests can read it after the shell is
    // destroyed, and a later shell adds to the same counts.
    context->makeTrayShell = [log = tray] { return std::make_unique<RecordingTrayShell>(log); };
    context->openUrl = [this](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
}

std::filesystem::path ProgramFixture::ProgramFolderWithLanguage(const std::string& languageFile) {
    const std::filesystem::path folder = std::filesystem::path(scratch.path().toStdString()) / "program";
    std::filesystem::create_directories(folder);
    const std::filesystem::path build(QUORVEL_BUILD_DIR);
    for (const char* shared : {"Skins", "Help"}) {
        // Throws if the link already exists, so this function can be called once per test.
        std::filesystem::create_directory_symlink(build / shared, folder / shared);
    }
    if (!languageFile.empty()) {
        QFile file(QString::fromStdString((folder / "Lang0409.ini").string()));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(languageFile.data(), static_cast<qint64>(languageFile.size()));
    }
    return folder;
}

void ProgramFixture::TearDown() {
    if (window) {
        // The session outlives the window, so its handling must be idle before the window goes
        // away.
        ASSERT_SOON(Session().HandlingsInProgress() == 0);
        window.reset();
    }
    SimControl::Get().setFaults("");
    // The hooks capture this fixture, which is about to be destroyed.
    QtPrompts::SetHook({});
    QtPrompts::SetChoiceHook({});
    ui::SetFileRequestHook({});
    ui::SetColourRequestHook({});
}

CKaltruneDlg& ProgramFixture::StartWindow(bool attached, bool noAutoOpen) {
    // Set before the window exists, so its start already meets the keyboard plugged in or absent.
    SimControl::Get().setAttached(attached ? 1 : 0);
    context->noAutoOpen = noAutoOpen;
    window = std::make_unique<CKaltruneDlg>(*context);
    EXPECT_EQ(window->OnInitDialog(), 1) << context->fatalError.toStdString();
    return *window;
}

void ProgramFixture::SettleDevice(int count) {
    ASSERT_SOON(Session().LastHandledCount() == count && Session().HandlingsInProgress() == 0 &&
                Session().WindowReady());
    // What the last handling posted (opening the window) is handled by now too.
    QCoreApplication::processEvents();
}

void ProgramFixture::ArriveUnread() {
    SimControl& sim = SimControl::Get();
    // Unplugging first makes the next plug-in a fresh arrival, whose requests are counted from the
    // start.
    sim.setAttached(0);
    SettleDevice(0);
    const std::size_t told = shown.size();
    // Requests of an arrival: the factory key table (7, read twice), the information block, the
    // active slot, then slot 0's key table.
    sim.setFaults("fe:3@17");
    // The fault must be in place by now. Two readings of 7 requests, the information block and the
    // active slot make 16, so slot 0's key table begins with request 17.
    sim.setAttached(1);
    SettleDevice(1);
    ASSERT_SOON(shown.size() > told);
    // Cleared before the last check, so the keyboard answers normally again whatever that check
    // finds.
    sim.setFaults("");
    ASSERT_EQ(shown.back().text, Lang("MAIN_READ_FAILED"));
}

QString ProgramFixture::Lang(const char* key) const {
    return QString::fromStdString(context->texts.Text(key));
}

std::vector<std::uint8_t> ProgramFixture::KeyMatrixOf(int slot) const {
    std::vector<std::uint8_t> matrix(378);
    // Slots lie one after another, 378 bytes each: slot 2 starts at byte 756.
    SimControl::Get().readArea(SIM_AREA_KEYMAPS, static_cast<std::uint32_t>(378 * slot), matrix.data(), 378);
    return matrix;
}

LightingBlock ProgramFixture::LightingRecordOf(int profile) const {
    LightingBlock record{};
    SimControl::Get().readArea(SIM_AREA_LIGHTING, static_cast<std::uint32_t>(record.size() * profile), record.data(),
                               static_cast<std::uint32_t>(record.size()));
    return record;
}

void ProgramFixture::PutKeyMatrix(int slot, const ProfileImage& image) const {
    KeyMatrix factory{};
    SimControl::Get().readArea(SIM_AREA_FACTORY_KEYMAP, 0, factory.data(), static_cast<std::uint32_t>(factory.size()));
    // Encoded with no macros, so the image should hold plain key records.
    const KeyMatrix matrix = EncodeKeyMatrix(image, static_cast<unsigned>(slot), factory, {});
    ASSERT_GT(SimControl::Get().writeArea(SIM_AREA_KEYMAPS, static_cast<std::uint32_t>(matrix.size() * slot),
                                          matrix.data(), static_cast<std::uint32_t>(matrix.size())),
              0);
}

// Needs the context that setup makes. The file name is fixed, so a second call in the same test
// writes to the same path.
std::filesystem::path ProgramFixture::LoadWorkingSet(WorkingSet& set) {
    const std::filesystem::path file = std::filesystem::path(scratch.path().toStdString()) / "loaded.ktp";
    EXPECT_TRUE(WriteProfileFile(file, set));
    EXPECT_EQ(LoadProfileFile(context->core, file), 1);
    return file;
}

} // namespace quorvel::app::test
