/*
 * Loads the simulated keyboard once per test process, looks up its control functions and reads
 * back the trace it writes. Get does the loading, and the other methods rely on it having
 * succeeded. A test takes TraceMark before an action and hands it to TraceSince or WritesSince, so
 * that it sees only the lines added since. The trace grows over the whole process and Reset does
 * not shorten it.
 */
#include "sim_keyboard.h"

#include "temp_folder.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace quorvel::test {

namespace {

template <typename Fn>
void Resolve(void* handle, const char* name, Fn& fn) {
    // The type comes from the field, and dlsym cannot check it, so the field's declaration must
    // match the export. A missing export gives null.
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
}

std::vector<std::uint8_t> ParseHex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    // Comparing i + 1 with the size avoids a wrap on empty text and drops an odd last digit:
    // "01020" gives the bytes 1 and 2.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

} // namespace

// The environment counts only in the first call of the process; later calls return the same
// keyboard and ignore theirs.
SimKeyboard& SimKeyboard::Get(const std::vector<std::pair<std::string, std::string>>& environment) {
    static SimKeyboard* const sim = [&] {
        // The trace's folder, removed when the test process ends.
        static const TempFolder folder("quorvel-device");
        // Never deleted, so the binding lasts until the process ends, whatever the order in which
        // static objects are destroyed.
        auto* keyboard = new SimKeyboard();
        keyboard->traceFile = (folder / "trace.txt").string();
        // Set before Bind, so that the variables are in place when the library is loaded and
        // started.
        setenv("DEVBRIDGE_SIM_TRACE", keyboard->traceFile.c_str(), 1);
        for (const auto& [name, value] : environment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        keyboard->bindResult = keyboard->api.Bind(DEVBRIDGE_SIM_PATH);
        // RTLD_NOLOAD yields a handle only if the library is already loaded, so the control
        // functions act on the very instance the api is bound to. If loading failed, they stay
        // unresolved.
        void* handle = dlopen(DEVBRIDGE_SIM_PATH, RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr) {
            Resolve(handle, "DevBridgeSim_SetAttached", keyboard->setAttached);
            Resolve(handle, "DevBridgeSim_RaiseConsumerEvent", keyboard->raiseConsumerEvent);
            Resolve(handle, "DevBridgeSim_SetFaults", keyboard->setFaults);
            Resolve(handle, "DevBridgeSim_SetLatencyUs", keyboard->setLatencyUs);
            Resolve(handle, "DevBridgeSim_SetAnswerLength", keyboard->setAnswerLength);
            Resolve(handle, "DevBridgeSim_ReadArea", keyboard->readArea);
            Resolve(handle, "DevBridgeSim_WriteArea", keyboard->writeArea);
            Resolve(handle, "DevBridgeSim_ResetFactory", keyboard->resetFactory);
            Resolve(handle, "DevBridgeSim_CommandReportCount", keyboard->commandReportCount);
            Resolve(handle, "DevBridgeSim_LedWriteCount", keyboard->ledWriteCount);
            Resolve(handle, "DevBridgeSim_WriteBracketOpen", keyboard->writeBracketOpen);
        }
        return keyboard;
    }();
    return *sim;
}

// Leaves the attached count alone; a test that changes it depends on the next SetUp to attach the
// keyboard again.
void SimKeyboard::Reset() {
    setFaults("");
    setLatencyUs(0);
    setAnswerLength(REPORT_BYTES);
    resetFactory();
}

std::size_t SimKeyboard::TraceMark() const {
    std::error_code error;
    const auto size = std::filesystem::file_size(traceFile, error);
    // A trace that does not exist yet counts as empty, so the mark 0 means from the start.
    return error ? 0 : static_cast<std::size_t>(size);
}

std::vector<TraceLine> SimKeyboard::TraceSince(std::size_t mark) const {
    // Binary mode keeps positions equal to the byte counts that TraceMark returns.
    std::ifstream in(traceFile, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(mark));
    std::vector<TraceLine> lines;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        std::string hex;
        fields >> kind >> hex;
        // The line "W 0102" becomes kind W with the bytes 1 and 2; lines whose first word is
        // longer than one character are skipped.
        if (kind.size() == 1) {
            lines.push_back({kind[0], ParseHex(hex)});
        }
    }
    return lines;
}

std::vector<DeviceReport> SimKeyboard::WritesSince(std::size_t mark) const {
    std::vector<DeviceReport> writes;
    for (const TraceLine& line : TraceSince(mark)) {
        // The length check protects the copy into the fixed-size report.
        if (line.kind == 'W' && line.bytes.size() == REPORT_BYTES) {
            DeviceReport report{};
            std::copy(line.bytes.begin(), line.bytes.end(), report.begin());
            writes.push_back(report);
        }
    }
    return writes;
}

int SimKeyboard::Count() {
    // The checksum must cover the same arguments as the call below, so both have to change
    // together.
    const uint32_t checksum = DevBridgeCallChecksum(&UNIT_COMMAND, nullptr, 0, nullptr, 0);
    return api.requestGetDeviceCount(&UNIT_COMMAND, nullptr, 0, checksum, nullptr);
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tried before the clock is looked at, so one that already holds succeeds
    // even with a limit of zero.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace quorvel::test
