// Backing the configuration up to a file and restoring it from the window's menu.
#include "profile_fixture.h"

#include "profiles/profile_file.h"
#include "text/safe_format.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>
#include <mutex>

namespace quorvel::app::test {
namespace {

constexpr unsigned ROW_Q = 0x10;

QAction* MenuCommand(CKaltruneDlg& main, int command) {
    for (QAction* action : main.BackupMenu()->actions()) {
        if (action->data().toInt() == command) {
            return action;
        }
    }
    return nullptr;
}

class BackupRestoreTest : public ProfileFixture {
protected:
    /// A backup from the menu of a configuration whose slot 1 sends Q from A; its path.
    QString BackUpWithAOnQ(CKaltruneDlg& main) {
        const QString file = Scratch("backup.ktp");
        SetWorkingRecord(1, ROW_A, Assignment(KIND_KEY, ROW_Q));
        fileAnswers = {file};
        MenuCommand(main, profiles::ID_MENU_BACKUP)->trigger();
        return file;
    }
};

QByteArray FileBytes(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<std::uint8_t> WorkingBytes(AppContext& context) {
    std::lock_guard lock(context.core.workingLock);
    const auto bytes = context.core.working.image->Bytes();
    return {bytes.begin(), bytes.end()};
}

TEST_F(BackupRestoreTest, RestoringABackupGivesTheKeyboardItsConfigurationBack) {
    auto image = MakeBlankImage();
    for (int slot = 0; slot < 3; ++slot) {
        image->SetRecord(RecordAddress(static_cast<unsigned>(slot), ROW_A + static_cast<unsigned>(slot)),
                         Assignment(KIND_KEY, ROW_Q));
        PutKeyMatrix(slot, *image);
    }
    CKaltruneDlg& main = Start(0);
    const std::vector<std::vector<std::uint8_t>> original = {KeyMatrixOf(0), KeyMatrixOf(1), KeyMatrixOf(2)};
    QAction* backup = MenuCommand(main, profiles::ID_MENU_BACKUP);
    QAction* restore = MenuCommand(main, profiles::ID_MENU_RESTORE);
    ASSERT_NE(backup, nullptr);
    ASSERT_NE(restore, nullptr);

    // Cancelled: no file.
    const QString file = Scratch("backup.ktp");
    backup->trigger();
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].kind, ui::FileRequest::Kind::Save);
    EXPECT_TRUE(fileRequests[0].confirmOverwrite);
    EXPECT_TRUE(fileRequests[0].filter.startsWith(QStringLiteral("(*.ktp)")));
    EXPECT_FALSE(QFileInfo::exists(file));
    fileAnswers = {file};
    backup->trigger();
    ASSERT_EQ(CheckProfileFile(file.toStdString(), context->texts, context->prompts), PROFILE_FILE_VALID);

    // The configuration changes afterwards: an applied edit and the keyboard's own slot 2.
    SetWorkingRecord(0, ROW_Q, Assignment(KIND_DISABLED, 0));
    main.EnableApply(true);
    main.OnApply();
    ASSERT_NE(KeyMatrixOf(0), original[0]);
    const auto blank = Encoded(*MakeBlankImage(), 2);
    SimControl::Get().writeArea(SIM_AREA_KEYMAPS, 2 * 378, blank.data(), static_cast<std::uint32_t>(blank.size()));

    fileAnswers = {file};
    restore->trigger();
    EXPECT_EQ(fileRequests.back().kind, ui::FileRequest::Kind::Open);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(KeyMatrixOf(slot), original[static_cast<std::size_t>(slot)]) << slot;
    }
    EXPECT_EQ(WorkingRecord(0, ROW_Q), KeyAction{});
    EXPECT_EQ(main.ApplyEnabled(), 0);
    EXPECT_TRUE(main.Item<ui::CPngButton>(1058)->IsSelected()); // A of slot 0 shown as assigned
    EXPECT_TRUE(shown.empty());
    // The cache holds the restored configuration too.
    WorkingSet cached;
    ASSERT_EQ(ReadProfileFile(ProfileCachePath(context->paths), cached), 1);
    EXPECT_EQ(cached.image->Record(RecordAddress(0, ROW_A)), Assignment(KIND_KEY, ROW_Q));
}

TEST_F(BackupRestoreTest, ARestoreTheKeyboardDoesNotTakeWhollyStaysPendingAndKeepsTheCache) {
    CKaltruneDlg& main = Start(0);
    const QString file = BackUpWithAOnQ(main);
    // A clean restore counts the reports; its last reads back the end of slot 2's key table.
    std::uint32_t reports = SimControl::Get().commandReportCount();
    fileAnswers = {file};
    MenuCommand(main, profiles::ID_MENU_RESTORE)->trigger();
    ASSERT_EQ(main.ApplyEnabled(), 0);
    const std::uint32_t sequence = SimControl::Get().commandReportCount() - reports;
    // An applied edit: the cache and the keyboard hold it.
    SetWorkingRecord(1, ROW_A, Assignment(KIND_DISABLED, 0));
    main.EnableApply(true);
    main.OnApply();
    ASSERT_EQ(main.ApplyEnabled(), 0);
    const auto cache = FileBytes(ProfileCachePath(context->paths));
    ASSERT_TRUE(shown.empty());

    const std::string faults = "fe:3@" + std::to_string(sequence);
    SimControl::Get().setFaults(faults.c_str());
    fileAnswers = {file};
    MenuCommand(main, profiles::ID_MENU_RESTORE)->trigger();
    SimControl::Get().setFaults("");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Lang("MAIN_APPLY_FAILED"));
    EXPECT_EQ(main.ApplyEnabled(), 1) << "the restored configuration waits to be sent again";
    EXPECT_EQ(WorkingRecord(1, ROW_A), Assignment(KIND_KEY, ROW_Q));
    EXPECT_EQ(FileBytes(ProfileCachePath(context->paths)), cache) << "the cache holds what the keyboard took";

    main.OnApply();
    EXPECT_EQ(main.ApplyEnabled(), 0);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_NE(FileBytes(ProfileCachePath(context->paths)), cache);
}

// A write the keyboard answers as done but does not keep: the read-back names the key and its
// profile, and the restored configuration waits for Apply with the cache as it was.
TEST_F(BackupRestoreTest, ARestoreWhoseWriteTheKeyboardLosesNamesTheKey) {
    CKaltruneDlg& main = Start(0);
    const QString file = BackUpWithAOnQ(main);
    SetWorkingRecord(1, ROW_A, Assignment(KIND_DISABLED, 0));
    main.EnableApply(true);
    main.OnApply();
    ASSERT_EQ(main.ApplyEnabled(), 0);
    const auto cache = FileBytes(ProfileCachePath(context->paths));
    const std::vector<std::uint8_t> keyboard = KeyMatrixOf(1);

    // CMD_BEGIN, the one piece of the empty macro block, the seven pieces of each key table, CMD_END,
    // and as many reads back up to the table that differs, which is read back twice: A's entry is in
    // the second piece of slot 1's table, the 11th report, and slot 2's table is not read back.
    const std::uint32_t reports = SimControl::Get().commandReportCount();
    SimControl::Get().setFaults("ignore:1@11");
    fileAnswers = {file};
    MenuCommand(main, profiles::ID_MENU_RESTORE)->trigger();
    SimControl::Get().setFaults("");
    ASSERT_EQ(SimControl::Get().commandReportCount() - reports, (1u + 1 + 21 + 1) + (1 + 7 + 2 * 7))
        << "the sequence assumed";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              QString::fromStdString(FillString(Lang("MAIN_APPLY_KEY_NOT_KEPT").toStdString(), "A (Profile 2)")));
    EXPECT_EQ(main.ApplyEnabled(), 1);
    EXPECT_EQ(KeyMatrixOf(1), keyboard) << "the lost piece held A";
    EXPECT_EQ(WorkingRecord(1, ROW_A), Assignment(KIND_KEY, ROW_Q));
    EXPECT_EQ(FileBytes(ProfileCachePath(context->paths)), cache);
}

// The keyboard took the whole restore; only its copy on this computer could not be written.
TEST_F(BackupRestoreTest, ARestoreWhoseCacheCannotBeWrittenIsDoneAndSaysSo) {
    CKaltruneDlg& main = Start(0);
    const QString file = BackUpWithAOnQ(main);
    const std::filesystem::path cache = ProfileCachePath(context->paths);
    ASSERT_TRUE(std::filesystem::remove(cache));
    ASSERT_TRUE(std::filesystem::create_directory(cache)); // nothing can be renamed over it
    main.EnableApply(true);

    fileAnswers = {file};
    MenuCommand(main, profiles::ID_MENU_RESTORE)->trigger();
    auto image = MakeBlankImage();
    image->SetRecord(RecordAddress(1, ROW_A), Assignment(KIND_KEY, ROW_Q));
    EXPECT_EQ(KeyMatrixOf(1), Encoded(*image, 1));
    EXPECT_EQ(main.ApplyEnabled(), 0) << "nothing is left to send";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              Lang("MAIN_CACHE_FAILED").replace(QStringLiteral("%s"), QString::fromStdString(cache.string())));
}

// A backup that cannot be written is told with its path; blank settings standing in for a keyboard
// that could not be read are never backed up as if they were its own, until it is read.
TEST_F(BackupRestoreTest, ABackupThatFailsOrWouldHoldBlankSettingsSaysSo) {
    CKaltruneDlg& main = Start(0);
    QAction* backup = MenuCommand(main, profiles::ID_MENU_BACKUP);
    const QString unwritable = Scratch("missing/backup.ktp");
    fileAnswers = {unwritable};
    backup->trigger();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              QString::fromStdString(FillString(Lang("MAIN_BACKUP_FAILED").toStdString(), unwritable.toStdString())));
    EXPECT_FALSE(QFileInfo::exists(unwritable));

    auto image = MakeBlankImage();
    image->SetRecord(RecordAddress(1, ROW_A), Assignment(KIND_KEY, ROW_Q));
    PutKeyMatrix(1, *image);
    ArriveUnread();
    const QString file = Scratch("backup.ktp");
    const std::size_t asked = fileRequests.size();
    shown.clear();
    fileAnswers = {file};
    backup->trigger();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Lang("MAIN_BACKUP_NOT_READ"));
    EXPECT_EQ(fileRequests.size(), asked) << "no file is asked for";
    EXPECT_FALSE(QFileInfo::exists(file));

    // Read at last: the backup holds the keyboard's settings.
    SimControl::Get().setAttached(0);
    SettleDevice(0);
    SimControl::Get().setAttached(1);
    SettleDevice(1);
    shown.clear();
    backup->trigger();
    EXPECT_TRUE(shown.empty());
    WorkingSet saved;
    ASSERT_EQ(ReadProfileFile(file.toStdString(), saved), 1);
    EXPECT_EQ(saved.image->Record(RecordAddress(1, ROW_A)), Assignment(KIND_KEY, ROW_Q));
}

TEST_F(BackupRestoreTest, ADamagedFileIsRefusedWithItsPathAndChangesNothing) {
    CKaltruneDlg& main = Start(0);
    std::vector<std::uint8_t> badHeader(PROFILE_IMAGE_BYTES, 0);
    badHeader[0] = 0x46;
    badHeader[1] = 0x44; // the magic, and nothing else right
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool formatMessage;
    } cases[] = {
        {"header.ktp", badHeader, true},
        {"short.ktp", std::vector<std::uint8_t>(100, 0x46), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Scratch(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<qint64>(c.bytes.size()));
        file.close();
        SetWorkingRecord(1, ROW_A, Assignment(KIND_DISABLED, 0)); // an edit not applied yet
        main.EnableApply(true);
        const auto before = WorkingBytes(*context);
        const std::uint32_t reports = SimControl::Get().commandReportCount();
        shown.clear();
        fileAnswers = {path};
        MenuCommand(main, profiles::ID_MENU_RESTORE)->trigger();
        std::vector<QString> expected;
        if (c.formatMessage) {
            expected.push_back(Lang("PROFILE_FORMAT_ERROR").replace(QStringLiteral("%s"), path));
        }
        expected.push_back(Lang("MAIN_PROMPT_INPORT"));
        ASSERT_EQ(shown.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(shown[i].kind, QtPrompts::Kind::Inform);
            EXPECT_EQ(shown[i].text, expected[i]);
        }
        EXPECT_EQ(WorkingBytes(*context), before);
        EXPECT_EQ(SimControl::Get().commandReportCount(), reports);
        EXPECT_EQ(main.ApplyEnabled(), 1);
    }
}

} // namespace
} // namespace quorvel::app::test
