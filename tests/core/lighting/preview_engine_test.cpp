// The effect preview tick by tick: the colour each key shows for every effect, what an effect change
// restarts and what it keeps.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "lighting/preview_engine.h"

namespace quorvel {
namespace {

constexpr std::uint32_t WHITE = 0xFFFFFF;

// With the white default colour, an effect level of 235 shows as Grey(235), so the tests can
// compare levels directly.
std::uint32_t Grey(std::uint8_t level) {
    return ColourFromRgb(level, level, level);
}

// The parameters are not in the order of the struct: multicolour comes second here, direction
// third. The default direction 0 is the second one, since only 255 counts as the first.
PreviewSettings Settings(int mode, bool multicolour = false, int direction = 0, std::uint32_t colour = WHITE) {
    return PreviewSettings{mode, direction, multicolour, colour};
}

/// An engine as the program starts it, with a clock that stands still.
struct Preview {
    // Must be declared before the engine, which is built from it; members are initialised in the
    // order of their declaration.
    PreviewRandom random{[] { return 1234u; }};
    PreviewEngine engine{random};
    bool started = false;

    /// An effect change: the next tick restarts the animation.
    void Change() { started = false; }
    // Returns only the last tick's answer. The engine sets the started flag during a tick, so
    // without a call to Change later runs continue the same animation.
    PreviewPaint Run(const PreviewSettings& s, int ticks = 1) {
        PreviewPaint paint = PreviewPaint::Keys;
        for (int i = 0; i < ticks; ++i) {
            paint = engine.Tick(s, started);
        }
        return paint;
    }
    PreviewLook Look(int id) const { return engine.LookOf(id); }

    /// The keys showing `look`, by control id.
    std::set<int> KeysShowing(PreviewLook look) const {
        std::set<int> keys;
        for (std::size_t k = 0; k < PREVIEW_KEY_COUNT; ++k) {
            if (engine.Frame()[k] == look) {
                // The frame is ordered by place along the spiral, and SpiralOrder gives the
                // control id for each place.
                keys.insert(SpiralOrder[k]);
            }
        }
        return keys;
    }
};

struct LookCase {
    const char* name;
    PreviewSettings settings;
    int ticks;
    int key;
    PreviewLook look;
};

// gtest finds this by argument type and prints the case name when a test fails, instead of the raw
// bytes.
void PrintTo(const LookCase& c, std::ostream* out) {
    *out << c.name;
}

class PreviewLooks : public ::testing::TestWithParam<LookCase> {};

TEST_P(PreviewLooks, KeyShowsItsColourAfterTheTicks) {
    const LookCase& c = GetParam();
    // A new engine for each case, so the tick numbers count from the very start of the effect.
    Preview preview;
    EXPECT_EQ(preview.Run(c.settings, c.ticks), PreviewPaint::Keys);
    EXPECT_EQ(preview.Look(c.key), c.look);
    EXPECT_TRUE(preview.started);
}

// Some of the numbers traced: going back, the multicolour wave shows 183 in column 0 and 9 more
// per column, less 192 when it passes the end, so column 1 shows 0 and column 22 shows 183 + 198 -
// 192 = 189. The static colours reach 21 * 9 = 189 in column 21 and then restart at 0, where
// taking off 192 would have given 6. The rings move by 2 per tick: inward, the centre shows 21 and
// then 19.
INSTANTIATE_TEST_SUITE_P(
    Effects, PreviewLooks,
    ::testing::Values(LookCase{"HueCycleForwardThreeTicks", Settings(4, false, 255), 3, 1058, ColourWheel[6]},
                      LookCase{"HueCycleBackThreeTicks", Settings(4, false, 0), 3, 1113, ColourWheel[186]},
                      LookCase{"WaveBackColumn0", Settings(1, true, 0), 1, 1083, ColourWheel[183]},
                      LookCase{"WaveBackColumn1", Settings(1, true, 0), 1, 1029, ColourWheel[0]},
                      LookCase{"WaveBackColumn22", Settings(1, true, 0), 1, 1107, ColourWheel[189]},
                      LookCase{"WaveWideKeyTakesItsLastColumn", Settings(1, true, 0), 1, 1086, ColourWheel[81]},
                      LookCase{"WaveForwardTwoTicks", Settings(1, true, 255), 2, 1083, ColourWheel[18]},
                      LookCase{"WaveSingleColourColumn0", Settings(1, false, 0), 1, 1083, Grey(39)},
                      LookCase{"WaveSingleColourColumn2", Settings(1, false, 0), 1, 1022, Grey(42)},
                      LookCase{"SlantedWaveBack", Settings(2, true, 0), 1, 1022, ColourWheel[6]},
                      LookCase{"PulseFirstDirection", Settings(2, false, 255), 1, 1083, Grey(94)},
                      LookCase{"PulseSecondDirectionWrapsBelowZero", Settings(2, false, 0), 1, 1107, Grey(248)},
                      LookCase{"PulseCountsOnly255AsFirst", Settings(2, false, 1), 1, 1107, Grey(248)},
                      LookCase{"SpiralFirstKey", Settings(3, true, 255), 1, 1093, ColourWheel[4]},
                      LookCase{"SpiralLastKey", Settings(3, true, 255), 1, 1113, ColourWheel[135]},
                      LookCase{"SpiralSingleColourBack", Settings(3, false, 0), 1, 1092, Grey(24)},
                      LookCase{"BreathingMulticolour", Settings(5, true), 1, 1010, ColourFromRgb(4, 2, 0)},
                      LookCase{"BreathingSingleColour", Settings(5, false, 0, ColourFromRgb(200, 100, 50)), 1, 1083,
                               ColourFromRgb(3, 1, 0)},
                      LookCase{"StaticColoursColumn21", Settings(6, true), 1, 1106, ColourWheel[189]},
                      LookCase{"StaticColoursRestartAtColumn22", Settings(6, true), 1, 1107, ColourWheel[0]},
                      LookCase{"RainbowBack", Settings(12, true, 0), 1, 1029, ColourWheel[29]},
                      LookCase{"RainbowForwardColumn22", Settings(12, false, 255), 1, 1107, ColourWheel[131]},
                      LookCase{"RingsOutwardCentre", Settings(18, false, 255), 1, 1052, ColourWheel[23]},
                      LookCase{"RingsOutwardOuterRing", Settings(18, false, 255), 1, 1118, ColourWheel[62]},
                      LookCase{"RingsInwardFromZeroShowPhase0", Settings(18, false, 0), 1, 1052, ColourWheel[21]},
                      LookCase{"RingsInwardSecondTick", Settings(18, false, 0), 2, 1052, ColourWheel[19]}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreviewEngine, EveryKeyShowsItsNormalLookBeforeTheFirstTick) {
    Preview preview;
    EXPECT_EQ(preview.KeysShowing(NORMAL_LOOK).size(), PREVIEW_KEY_COUNT);
    EXPECT_EQ(preview.Look(1087), NORMAL_LOOK) << "no preview key";
}

TEST(PreviewEngine, StaticSingleColourShowsTheEffectColourOnEveryKeyOnEveryTick) {
    Preview preview;
    for (int tick = 0; tick < 3; ++tick) {
        preview.Run(Settings(6, false, 0, ColourFromRgb(10, 20, 30)));
        // Checked after each tick, so a key that is right at first but altered by a later tick is
        // also caught.
        ASSERT_EQ(preview.KeysShowing(ColourFromRgb(10, 20, 30)).size(), PREVIEW_KEY_COUNT) << tick;
    }
}

TEST(PreviewEngine, EffectsWithoutPreviewResetEveryKeyToItsNormalLook) {
    for (const int mode : {7, 8, 9, 17, 19, 0, 21}) {
        Preview preview;
        // Colours the keys first. A new engine already shows the normal look everywhere, so
        // without this step the check would pass even if nothing were reset.
        preview.Run(Settings(4, true, 255), 2);
        preview.Change();
        EXPECT_EQ(preview.Run(Settings(mode, true, 255, ColourFromRgb(1, 2, 3)), 2), PreviewPaint::Keys);
        EXPECT_EQ(preview.KeysShowing(NORMAL_LOOK).size(), PREVIEW_KEY_COUNT) << "mode " << mode;
    }
}

TEST(PreviewEngine, UserModeLeavesTheKeysAlone) {
    Preview preview;
    preview.Run(Settings(4, true, 255));
    // This has to be a copy; a reference to the engine's frame would end up being compared with
    // itself.
    const PreviewFrame before = preview.engine.Frame();
    preview.Change();
    EXPECT_EQ(preview.Run(Settings(20, true, 255), 3), PreviewPaint::LeaveKeys);
    EXPECT_EQ(preview.engine.Frame(), before);
}

TEST(PreviewEngine, OnlyTheModesSaidToMoveChangeAfterTheirFirstTick) {
    // A window stops ticking for a still mode; a mode that moves after all would freeze on screen.
    for (int mode = 0; mode <= 21; ++mode) {
        for (const bool multicolour : {false, true}) {
            Preview preview;
            preview.Run(Settings(mode, multicolour, 255, ColourFromRgb(200, 120, 40)));
            const PreviewFrame first = preview.engine.Frame();
            bool changed = false;
            // Stops at the first frame that differs. A mode counts as still only after 200 further
            // ticks without a change, so a slow effect has to alter some key within that span.
            for (int tick = 0; tick < 200 && !changed; ++tick) {
                preview.Run(Settings(mode, multicolour, 255, ColourFromRgb(200, 120, 40)));
                changed = preview.engine.Frame() != first;
            }
            // PreviewMoves is asked by mode alone, so its answer has to hold with multicolour on
            // and off.
            EXPECT_EQ(changed, PreviewMoves(mode)) << "mode " << mode << " multicolour " << multicolour;
        }
    }
}

TEST(PreviewEngine, KeyHuesStartAlongTheSpiralAndSurviveAnotherEffect) {
    Preview preview;
    preview.Run(Settings(11));
    // Start hues grow by 33 from key to key along the spiral, less 192 once they exceed it, and
    // the first tick adds 3. The first key goes from 33 to 36. The 64th would be at 64 * 33 =
    // 2112, which is 11 * 192, so it starts at exactly 192, and the key after it is back at 33.
    EXPECT_EQ(preview.Look(SpiralOrder[0]), ColourWheel[36]);
    EXPECT_EQ(preview.Look(SpiralOrder[5]), ColourWheel[9]) << "198 less 192, advanced by 3";
    EXPECT_EQ(preview.Look(SpiralOrder[63]), ColourWheel[0]) << "a start hue of exactly 192 wraps when advanced";
    EXPECT_EQ(preview.Look(SpiralOrder[64]), ColourWheel[36]);

    preview.Run(Settings(11), 4);
    preview.Change();
    preview.Run(Settings(1, true, 255), 3);
    preview.Change();
    preview.Run(Settings(11));

    Preview straight;
    // One, four and one ticks of mode 11 make six; the three wave ticks in between must not move
    // the key hues.
    straight.Run(Settings(11), 6);
    EXPECT_EQ(preview.engine.Frame(), straight.engine.Frame());
}

TEST(PreviewEngine, TwinkleLightsThreeKeysPerTickInItsOrder) {
    Preview preview;
    preview.Run(Settings(10));
    EXPECT_EQ(preview.KeysShowing(Grey(235)), (std::set<int>{1086, 1070, 1071}));
    EXPECT_EQ(preview.KeysShowing(0).size(), PREVIEW_KEY_COUNT - 3);

    // These ticks bring the total to 35. The first 34 use up positions 0 to 101 of the order, so
    // the last one lights 102, 103 and then 0, which is key 1086 again.
    preview.Run(Settings(10), 34);
    EXPECT_EQ(preview.KeysShowing(Grey(235)), (std::set<int>{1077, 1047, 1086})) << "after position 103 comes 0";

    // The hues are drawn on every tick, multicolour or not; a reseed starts each tick's draws.
    Preview colours;
    colours.Run(Settings(10, true));
    // A second generator with the same seed repeats the engine's draws, one hue per key, so the
    // ids below must stay in the order in which they are lit.
    PreviewRandom expected([] { return 1234u; });
    expected.Reseed();
    for (const int id : {1086, 1070, 1071}) {
        EXPECT_EQ(colours.Look(id), ScaleColour(ColourWheel256[expected.NextHue()], 235)) << id;
    }
}

TEST(PreviewEngine, DropsStartThreeColumnsApartAndFallOneRowPerTick) {
    Preview preview;
    preview.Run(Settings(15));
    EXPECT_EQ(preview.KeysShowing(Grey(235)), (std::set<int>{1023, 1026, 1091})) << "columns 10, 13, 16";
    EXPECT_EQ(preview.KeysShowing(0).size(), PREVIEW_KEY_COUNT - 3);

    preview.Run(Settings(15));
    // The restart's seed below column 9 sends one front up through that column: right Alt first.
    EXPECT_EQ(preview.KeysShowing(Grey(235)), (std::set<int>{1010, 1013, 1015, 1038, 1041, 1094, 1086}))
        << "columns 3, 6, 9 new, the first drops one row down";
    // The first three keys lose 20 in one tick, 235 to 215, while their drops move on to the next
    // row.
    EXPECT_EQ(preview.KeysShowing(Grey(215)), (std::set<int>{1023, 1026, 1091}));
}

/// The ticks (1..last) on which a key shows `look`.
std::vector<int> TicksShowing(Preview& preview, const PreviewSettings& s, int id, PreviewLook look, int last) {
    // Advances the engine it is given, so tick 1 is the effect's first tick only with a new
    // Preview. That is why the tests create one for each key they follow.
    std::vector<int> ticks;
    for (int tick = 1; tick <= last; ++tick) {
        preview.Run(s);
        if (preview.Look(id) == look) {
            ticks.push_back(tick);
        }
    }
    return ticks;
}

TEST(PreviewEngine, AlternatingRipplesStartEverySixTicks) {
    Preview preview;
    // The key lights every 12 ticks, twice the six between ripples, because only every second
    // ripple starts from it. The next time would be tick 43, after the last one looked at.
    EXPECT_EQ(TicksShowing(preview, Settings(13), 1015, Grey(235), 40), (std::vector<int>{7, 19, 31}));

    Preview fading;
    fading.Run(Settings(13), 7);
    std::vector<int> shown;
    for (int tick = 8; tick <= 18; ++tick) {
        fading.Run(Settings(13));
        shown.push_back(RedOf(fading.Look(1015)));
    }
    // The level drops by 20 down to 115, then by 16 down to 51, then by 10. The list ends at tick
    // 18 because tick 19 lights the key again.
    EXPECT_EQ(shown, (std::vector<int>{215, 195, 175, 155, 135, 115, 99, 83, 67, 51, 41}));
}

TEST(PreviewEngine, CornerRipplesStartEvery27Ticks) {
    Preview preview;
    // Ticks 2 and 56 are 2 * 27 apart, one full turn of the alternating corners.
    EXPECT_EQ(TicksShowing(preview, Settings(16), 1029, Grey(235), 60), (std::vector<int>{2, 54, 56}));
    Preview other;
    EXPECT_EQ(TicksShowing(other, Settings(16), 1118, Grey(235), 60), (std::vector<int>{26, 30}));
}

TEST(PreviewEngine, PressDemoLightsItsScriptInTheEffectColourWithoutMulticolour) {
    Preview preview;
    preview.Run(Settings(14, false, 0, ColourFromRgb(10, 200, 30)));
    // Each channel is multiplied by 225, divided by 255 and rounded down: 10 gives 8, 200 gives
    // 176 and 30 gives 26.
    EXPECT_EQ(preview.KeysShowing(ColourFromRgb(8, 176, 26)), (std::set<int>{1022, 1118}));
    EXPECT_EQ(preview.KeysShowing(0).size(), PREVIEW_KEY_COUNT - 2);

    Preview colours;
    colours.Run(Settings(14, true));
    EXPECT_EQ(colours.Look(1022), ScaleColour(ColourWheel256[12], 225)) << "counter 1, then 11 more before the key";
    // The second key's hue lies another 11 further on, 12 + 11 = 23, so the order in which the two
    // keys are lit matters.
    EXPECT_EQ(colours.Look(1118), ScaleColour(ColourWheel256[23], 225));
}

TEST(PreviewEngine, PressDemoFadesFastAndEndsInARippleToTheLeftCtrlKey) {
    Preview preview;
    std::vector<int> shown;
    for (int tick = 1; tick <= 27; ++tick) {
        preview.Run(Settings(14));
        shown.push_back(RedOf(preview.Look(1022)));
    }
    // Steps of 30 down to 105, of 20 down to 45, of 10 down to 25 and of 5 down to 15. The loop
    // below adds the steps of 1 from 14 to 0, which makes 27 values for the 27 ticks.
    std::vector<int> fast = {225, 195, 165, 135, 105, 85, 65, 45, 35, 25, 20, 15};
    for (int i = 14; i >= 0; --i) {
        fast.push_back(i);
    }
    EXPECT_EQ(shown, fast);

    // Script (20 ticks), pairs (31), waiting for "L" to go dark, the ripple from "P" (lighting Esc on
    // its way) until it reaches the left Ctrl key, waiting for that to go dark, and the script again.
    Preview cycle;
    EXPECT_EQ(TicksShowing(cycle, Settings(14), 1022, Grey(225), 120), (std::vector<int>{1, 89, 120}));
    Preview ctrl;
    // The ripple lights Esc at tick 89 and left Ctrl three ticks later. With the 27-value fade
    // above, left Ctrl reaches 0 at tick 118, shortly before the script lights Esc again at 120.
    EXPECT_EQ(TicksShowing(ctrl, Settings(14), 1083, Grey(225), 120), (std::vector<int>{92}));
}

TEST(PreviewEngine, PressDemoRestartsItsScriptWhenTheSharedStepIsPastIt) {
    Preview preview;
    preview.Run(Settings(18, false, 255), 20); // the rings' phase, in the shared step, is now 40
    preview.Run(Settings(14));                 // a new effect without a restart (a profile switch)
    // The script has only 20 ticks, so a step of 40 lies beyond its end. The demo has to begin
    // again with its first two keys instead of using that step.
    EXPECT_EQ(preview.KeysShowing(Grey(225)), (std::set<int>{1022, 1118}));
}

} // namespace
} // namespace quorvel
