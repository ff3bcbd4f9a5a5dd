/*
 * Sets up a link, commands and a context on the simulated keyboard for each test, each built on
 * the one before and released in reverse order. The keyboard itself is not owned here: SetUp
 * resets it and TearDown leaves it. The memory helpers use its control functions and go past the
 * link, so they show what the keyboard holds whatever the program believes.
 */
#include "keyboard_fixture.h"

namespace quorvel::test {

void KeyboardTest::SetUp() {
    sim = &SimKeyboard::Get();
    ASSERT_EQ(sim->bindResult.result, 1) << sim->bindResult.explanation;
    ASSERT_NE(sim->readArea, nullptr) << "the simulated keyboard lacks its control functions";
    sim->Reset();
    if (sim->Count() != 1) {
        sim->setAttached(1);
        ASSERT_TRUE(WaitUntil([&] { return sim->Count() == 1; }));
    }
    link = std::make_unique<DeviceLink>(sim->api);
    ASSERT_EQ(link->RegisterReaders(), 1);
    commands = std::make_unique<DeviceCommands>(*link);
    harness = std::make_unique<CoreHarness>(commands.get());
}

// Also runs after a failed assertion in SetUp, when some of these are still null; resetting them
// is then harmless.
void KeyboardTest::TearDown() {
    harness.reset();
    commands.reset();
    link.reset();
}

void KeyboardTest::Reconnect(std::chrono::milliseconds answerTimeout) {
    commands.reset();
    link.reset(); // only one link at a time receives the library's notices
    link = std::make_unique<DeviceLink>(sim->api, answerTimeout);
    ASSERT_EQ(link->RegisterReaders(), 1);
    commands = std::make_unique<DeviceCommands>(*link);
    // The harness and its configuration live on; until this line the context still points to the
    // destroyed commands.
    Context().device = commands.get();
}

KeyMatrix KeyboardTest::KeyboardKeymap(int slot) const {
    KeyMatrix matrix{};
    // EXPECT is used because the ASSERT macros need a function returning void; slot 2 starts two
    // whole matrices into the area.
    EXPECT_GT(sim->readArea(SIM_AREA_KEYMAPS, static_cast<std::uint32_t>(KEY_MATRIX_BYTES * slot), matrix.data(),
                            KEY_MATRIX_BYTES),
              0);
    return matrix;
}

KeyMatrix KeyboardTest::KeyboardFactoryKeymap() const {
    KeyMatrix matrix{};
    EXPECT_GT(sim->readArea(SIM_AREA_FACTORY_KEYMAP, 0, matrix.data(), KEY_MATRIX_BYTES), 0);
    return matrix;
}

std::vector<std::uint8_t> KeyboardTest::KeyboardMacros(std::size_t length) const {
    std::vector<std::uint8_t> bytes(length);
    EXPECT_GT(sim->readArea(SIM_AREA_MACROS, 0, bytes.data(), static_cast<std::uint32_t>(length)), 0);
    return bytes;
}

void KeyboardTest::SetMacroUnits(std::uint8_t units) {
    ASSERT_GT(sim->writeArea(SIM_AREA_INFO, 11, &units, 1), 0);
}

void KeyboardTest::SetKeyboardSlot(std::uint8_t slot) {
    ASSERT_GT(sim->writeArea(SIM_AREA_INFO, 10, &slot, 1), 0);
}

std::vector<std::uint8_t> KeyboardTest::CommandsSince(std::size_t mark) const {
    std::vector<std::uint8_t> codes;
    for (const DeviceReport& report : sim->WritesSince(mark)) {
        codes.push_back(report[REPORT_COMMAND_OFFSET]);
    }
    return codes;
}

} // namespace quorvel::test
