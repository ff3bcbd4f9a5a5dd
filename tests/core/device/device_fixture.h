/*
 * Each test gets its own link and commands on the one keyboard shared by the process, whose
 * faults, latency and contents are put back before the link registers its readers.
 */
#pragma once

// A fresh device link on the process's simulated keyboard, with a plain attached keyboard.

#include <gtest/gtest.h>

#include <memory>

#include "device/device_commands.h"
#include "device/device_link.h"
#include "recording_observer.h"
#include "sim_keyboard.h"

namespace quorvel::test {

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim = &SimKeyboard::Get();
        ASSERT_EQ(sim->bindResult.result, 1) << sim->bindResult.explanation;
        ASSERT_NE(sim->setFaults, nullptr) << "the simulated keyboard lacks its control functions";
        sim->Reset();
        // The new count may not show at once after setAttached, so it is polled.
        if (sim->Count() != 1) {
            sim->setAttached(1);
            ASSERT_TRUE(WaitUntil([&] { return sim->Count() == 1; }));
        }
        link = std::make_unique<DeviceLink>(sim->api);
        link->SetObserver(&observer);
        ASSERT_EQ(link->RegisterReaders(), 1);
        commands = std::make_unique<DeviceCommands>(*link);
    }

    // The commands were built on the link and go before it; the observer outlives both.
    void TearDown() override {
        commands.reset();
        link.reset();
    }

    SimKeyboard* sim = nullptr;
    RecordingObserver observer;
    std::unique_ptr<DeviceLink> link;
    std::unique_ptr<DeviceCommands> commands;
};

} // namespace quorvel::test
