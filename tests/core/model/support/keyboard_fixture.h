#pragma once

// A fresh context on the simulated keyboard: factory memory, one keyboard attached, a new link.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "core_harness.h"
#include "model/key_matrix.h"
#include "sim_keyboard.h"

namespace quorvel::test {

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CoreContext& Context() { return *harness->context; }

    /// The key matrix of a slot as the simulated keyboard holds it.
    KeyMatrix KeyboardKeymap(int slot) const;
    KeyMatrix KeyboardFactoryKeymap() const;
    /// The first `length` bytes of the keyboard's macro area.
    std::vector<std::uint8_t> KeyboardMacros(std::size_t length) const;
    /// Sets the size of the keyboard's macro area (byte 11 of its information block).
    void SetMacroUnits(std::uint8_t units);
    /// Sets the keyboard's active slot directly in its memory.
    void SetKeyboardSlot(std::uint8_t slot);
    /// The report command codes written to the keyboard since `mark`.
    std::vector<std::uint8_t> CommandsSince(std::size_t mark) const;

    /// A new link in place of the old one, whose tries wait `answerTimeout` for their answers (a test
    /// that loses answers on purpose waits less); the context reaches the keyboard through it.
    void Reconnect(std::chrono::milliseconds answerTimeout);

    SimKeyboard* sim = nullptr;
    std::unique_ptr<DeviceLink> link;
    std::unique_ptr<DeviceCommands> commands;
    std::unique_ptr<CoreHarness> harness;
};

} // namespace quorvel::test
