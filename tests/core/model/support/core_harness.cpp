/*
 * Gives core tests a private program context and the data to feed it. The CoreHarness constructor
 * fills a scratch folder, points the environment at it, and from there builds paths, settings,
 * texts and context, each from those before it. The other helpers need no harness: MakeSampleSet
 * takes its macros from MakeMacro, and ReadOnlyFile switches the immutable flag through
 * SetImmutable when the process runs as root.
 */
#include "core_harness.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <ostream>

namespace quorvel {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TransferResult.
void PrintTo(const TransferResult& result, std::ostream* out) {
    *out << "{" << TransferStepName(result.step) << ", command " << result.command << ", slot " << result.slot;
    if (result.NotKept()) {
        *out << ", differs at " << result.position << ", key 0x" << std::hex << result.key << std::dec;
    }
    *out << "}";
}

} // namespace quorvel

namespace quorvel::test {

namespace fs = std::filesystem;

CoreHarness::CoreHarness(DeviceCommands* device) {
    const fs::path root = scratch.Path();
    fs::create_directories(root / "bin");
    fs::copy_file(QUORVEL_LANGUAGE_FILE, root / "bin" / "Lang0409.ini");
    // These must be set before the environment goes to AppPaths::Build, so that per-user files
    // land in the scratch folder.
    environment.Set("HOME", (root / "home").string());
    environment.Set("XDG_DATA_HOME", (root / "data").string());
    environment.Set("XDG_CONFIG_HOME", (root / "config").string());
    environment.Set("LANG", "en_US.UTF-8");
    paths = AppPaths::Build(root / "bin" / "quorvel", environment);
    settings = std::make_unique<SettingsStore>(paths.settingsFile);
    texts = std::make_unique<LanguageTexts>(paths, *settings, environment);
    context = std::make_unique<CoreContext>(paths, *texts, prompts, device);
}

void CoreHarness::AddLightingTemplate(std::string_view content) {
    // The suffix extends the prefix's last name and adds no folder: a prefix ending in /x gives
    // /x3.userd.
    const fs::path file = paths.templateColourPrefix.string() + "3.userd";
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

MacroRecord MakeMacro(std::uint16_t id, std::u16string_view name, std::size_t events, std::uint8_t cycles) {
    // Keys with a keyboard usage, so that every event survives packing and unpacking.
    static constexpr std::uint16_t codes[] = {0x01E, 0x030, 0x02E, 0x020, 0x012, 0x021, 0x02A, 0x11D, 0x171, 0x162};
    MacroRecord macro;
    macro.SetMacroId(id);
    macro.SetName(name);
    macro.SetCycles(cycles);
    for (std::size_t i = 0; i < events; ++i) {
        MacroEvent event;
        event.keyCode = codes[i % std::size(codes)];
        event.direction = static_cast<std::uint16_t>(i % 2);
        // Pauses are multiples of ten from 0 to 39990 ms: event 1 gets 370, event 109 wraps (4033
        // % 4000 = 33) and gets 330.
        event.delayMs = static_cast<std::uint32_t>((i * 37) % 4000) * 10;
        macro.AppendEvent(event);
    }
    return macro;
}

namespace {

// Sets or clears the immutable flag; false when the file system does not let us.
bool SetImmutable(const fs::path& file, bool on) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    // The flags are read first because the set call replaces them as a whole; the file's other
    // flags must survive.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

ReadOnlyFile::ReadOnlyFile(fs::path path)
    : file(std::move(path)) {
    active = ::chmod(file.c_str(), 0444) == 0;
    // Root writes past mode bits, so there only the immutable flag counts; where the file system
    // refuses it, Active() is false and a test cannot count on failed writes.
    if (active && ::geteuid() == 0) {
        immutable = SetImmutable(file, true);
        active = immutable;
    }
}

// An immutable file cannot be deleted even by root, so this object must go before the scratch
// folder that holds the file. The mode stays 0444, which does not hinder deletion.
ReadOnlyFile::~ReadOnlyFile() {
    if (immutable) {
        SetImmutable(file, false);
    }
}

WorkingSet MakeSampleSet() {
    WorkingSet set;
    set.image = MakeBlankImage();
    for (unsigned block = 1; block < 3; ++block) {
        InitProfileBlock(*set.image, block);
    }
    ProfileImage& image = *set.image;
    image.SetRecord(RecordAddress(0, 0x1E), {KIND_KEY, 0, 0x030, 1, 0}); // A sends B (and carries a mark)
    image.SetRecord(RecordAddress(0, 0x01), {KIND_KEY, 0, 0x02A, 0, 0}); // Esc sends left Shift
    image.SetRecord(RecordAddress(0, 0x10), {KIND_MACRO, 3, 2, 0, 0});   // Q plays macro 2 three times
    image.SetRecord(RecordAddress(0, 0x11), {KIND_STOP_MACRO, 0, 0, 0, 0});
    image.SetRecord(RecordAddress(0, 0x12), {KIND_MEDIA, 0, 6, 0, 0});    // E: volume up
    image.SetRecord(RecordAddress(0, 0x13), {KIND_FUNCTION, 0, 4, 0, 0}); // R: function 4
    image.SetRecord(RecordAddress(0, 0x14), {KIND_DISABLED, 0, 0, 0, 0}); // T does nothing
    image.SetRecord(RecordAddress(0, 0x15), {KIND_PROGRAM, 0, 0, 0, 0});  // Y starts a program
    image.SetRecord(RecordAddress(0, 0x16), {KIND_TEXT, 0, 0, 0, 0});     // U types a text
    image.SetRecord(RecordAddress(1, 0x3B), {KIND_KEY, 0, 0x171, 0, 0});  // F1: left button
    image.SetRecord(RecordAddress(1, 0x3C), {KIND_KEY, 0, 0x162, 0, 0});  // F2: wheel down
    image.SetRecord(RecordAddress(1, GKeyRecordIndex(0, 0)), {KIND_MACRO, 1, 1, 0, 0});
    image.SetRecord(RecordAddress(2, 0x1F), {KIND_KEY, 0, 0x15B, 0, 0}); // S: left Windows
    image.SetRecord(RecordAddress(2, GKeyRecordIndex(2, 1)), {KIND_FUNCTION, 0x1303, 1, 0, 0});
    image.SetRecord(RecordAddress(2, 0x20), {KIND_KEY, 0, 0x036, 0, 0}); // D: right Shift
    set.texts.Set(RecordAddress(0, 0x15), u"/usr/bin/gimp");
    set.texts.Set(RecordAddress(0, 0x16), u"Grüße, \u00e9\u4e16");
    set.texts.Set(RecordAddress(0, 0x1E), u"left over");
    // Macro 2, which Q plays, has neither name nor events; macro 3 has more events than MakeMacro
    // has codes, and the highest cycle count a byte holds.
    set.macros = {MakeMacro(1, u"first", 5, 1), MakeMacro(2, u"", 0, 2), MakeMacro(3, u"third", 12, 255)};
    return set;
}

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Stream buffer iterators skip no whitespace, and a stream that failed to open is at its end
    // at once, so a missing file reads like an empty one.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace quorvel::test
