// Forgetting the changes not applied (the window's Cancel): the WorkingSet becomes again what it was
// after the last Apply or read of the keyboard, on the simulated keyboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "keyboard_fixture.h"
#include "model/profile_image.h"
#include "profiles/keyboard_export.h"
#include "profiles/profile_file.h"
#include "profiles/profile_folder.h"
#include "profiles/profile_store.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

constexpr unsigned CODE_A = 0x1E;

KeyAction Sends(std::uint32_t code) {
    KeyAction action;
    action.kind = KIND_KEY;
    action.code = code;
    return action;
}

class ForgetChanges : public KeyboardTest {
protected:
    fs::path Cache() const { return ProfileCachePath(harness->paths); }

    KeyAction WorkingA() {
        std::lock_guard working(Context().workingLock);
        return Context().working.image->Record(RecordAddress(0, CODE_A));
    }

    void EditA() {
        std::lock_guard working(Context().workingLock);
        Context().working.image->SetRecord(RecordAddress(0, CODE_A), Sends(0x30));
    }

    /// A copy of the keyboard as an earlier Apply left it: A sends C.
    void CacheWithAToC() const {
        WorkingSet set;
        set.image = MakeBlankImage();
        set.image->SetRecord(RecordAddress(0, CODE_A), Sends(0x2E));
        ASSERT_TRUE(WriteProfileFile(Cache(), set));
    }

    bool Placeholder() {
        std::lock_guard working(Context().workingLock);
        return Context().workingIsPlaceholder;
    }
};

TEST_F(ForgetChanges, TheCopyComesBackAndWithoutOneTheKeyboardIsReadAgain) {
    ASSERT_TRUE(LoadKeyboardConfiguration(Context()).Ok());
    CacheWithAToC();
    EditA();
    const std::size_t mark = sim->TraceMark();
    EXPECT_TRUE(ForgetUnappliedChanges(Context()).Ok());
    EXPECT_EQ(WorkingA(), Sends(0x2E)) << "the copy, not the keyboard";
    EXPECT_TRUE(CommandsSince(mark).empty());
    EXPECT_FALSE(Placeholder());

    ASSERT_TRUE(fs::remove(Cache()));
    EditA();
    EXPECT_TRUE(ForgetUnappliedChanges(Context()).Ok());
    EXPECT_EQ(WorkingA(), KeyAction{}) << "what the keyboard holds";
    EXPECT_FALSE(CommandsSince(mark).empty());
    EXPECT_TRUE(fs::exists(Cache()));
    EXPECT_FALSE(Placeholder());
}

TEST_F(ForgetChanges, BlankSettingsStayBlankAndAFailedReadLeavesThem) {
    // The keyboard could not be read: blank settings stand in, and an older copy is not what was shown.
    ASSERT_EQ(sim->setFaults("reject:1"), 1);
    ASSERT_FALSE(LoadKeyboardConfiguration(Context()).Ok());
    fs::create_directories(Cache().parent_path());
    CacheWithAToC();
    EditA();
    const std::size_t mark = sim->TraceMark();
    EXPECT_TRUE(ForgetUnappliedChanges(Context()).Ok());
    EXPECT_EQ(WorkingA(), KeyAction{});
    EXPECT_TRUE(Placeholder());
    EXPECT_TRUE(CommandsSince(mark).empty());

    // Read, then the copy is gone and the keyboard cannot be read again.
    ASSERT_TRUE(LoadKeyboardConfiguration(Context()).Ok());
    ASSERT_TRUE(fs::remove(Cache()));
    EditA();
    ASSERT_EQ(sim->setFaults("reject:100"), 1);
    EXPECT_FALSE(ForgetUnappliedChanges(Context()).Ok());
    ASSERT_EQ(sim->setFaults(""), 1);
    EXPECT_EQ(WorkingA(), KeyAction{});
    EXPECT_TRUE(Placeholder()) << "blank settings are never sent";
}

} // namespace
} // namespace quorvel::test
