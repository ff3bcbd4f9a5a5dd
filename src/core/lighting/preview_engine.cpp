#include "lighting/preview_engine.h"

namespace quorvel {

namespace {

constexpr int WHEEL = static_cast<int>(WHEEL_ENTRIES);
constexpr int WAVE = static_cast<int>(WaveCurve96.size());
constexpr int CURVE128 = 128;
constexpr int COLUMNS = static_cast<int>(PREVIEW_COLUMNS);
constexpr int KEYS = static_cast<int>(PREVIEW_KEY_COUNT);

/// The non-negative remainder, so that phases may run backwards.
constexpr int Wrap(int value, int modulus) {
    return ((value % modulus) + modulus) % modulus;
}

/// Forward (+) for any stored direction but 0.
constexpr int Sign(int direction) {
    return direction != 0 ? 1 : -1;
}

template <std::size_t Rows, std::size_t Keys>
constexpr std::array<std::array<std::int8_t, Keys>, Rows>
PositionsOf(const std::array<std::array<int, Keys>, Rows>& table) {
    std::array<std::array<std::int8_t, Keys>, Rows> positions{};
    for (std::size_t i = 0; i < Rows; ++i) {
        for (std::size_t j = 0; j < Keys; ++j) {
            positions[i][j] = static_cast<std::int8_t>(PreviewPositionOf(table[i][j]));
        }
    }
    return positions;
}

constexpr auto RING_POSITIONS = PositionsOf(RingTable);
constexpr auto SCRIPT_POSITIONS = PositionsOf(PressScript);
constexpr auto PAIR_POSITIONS = PositionsOf(PressPairs);

constexpr std::size_t KEY_L = static_cast<std::size_t>(PreviewPositionOf(1066));
constexpr std::size_t KEY_LEFT_CTRL = static_cast<std::size_t>(PreviewPositionOf(1083));

struct Cell {
    std::size_t column;
    unsigned bit;
};

/// The first cell of the grid, column by column and row by row, that holds a key.
constexpr Cell FirstCellOf(int controlId) {
    for (std::size_t c = 0; c < PREVIEW_COLUMNS; ++c) {
        for (std::size_t r = 0; r < PREVIEW_ROWS; ++r) {
            if (PreviewMatrix[c][r] == controlId) {
                return {c, static_cast<unsigned>(r)};
            }
        }
    }
    return {PREVIEW_COLUMNS, 0};
}

constexpr Cell DEMO_RIPPLE_CELL = FirstCellOf(1053);
static_assert(DEMO_RIPPLE_CELL.column == 11 && DEMO_RIPPLE_CELL.bit == 2);

// The cells where ripples start: below the right Alt key and at F6 (the alternating ripples), at the
// top left corner and below the bottom right one (the corner ripples), below the keys (the drops'
// first front).
constexpr std::size_t ALTERNATE_COLUMN = 9;
constexpr std::size_t CORNER_LEFT_COLUMN = 1;
constexpr std::size_t CORNER_RIGHT_COLUMN = 22;
constexpr unsigned TOP_BIT = 0;
constexpr unsigned BELOW_BIT = 6;
constexpr std::uint8_t TOP_ONLY = 1u << TOP_BIT;
constexpr std::uint8_t BELOW_ONLY = 1u << BELOW_BIT;

constexpr int DEMO_PAIR_STEPS = 31;

} // namespace

PreviewEngine::PreviewEngine(PreviewRandom& random_)
    : random(random_) {
    frame.fill(NORMAL_LOOK);
}

PreviewLook PreviewEngine::LookOf(int controlId) const {
    const int position = PreviewPositionOf(controlId);
    return position < 0 ? NORMAL_LOOK : frame[static_cast<std::size_t>(position)];
}

// Only what an effect change must start afresh; the phases, the twinkle position, the key hues and the
// alternating and demo ripples continue where they were.
void PreviewEngine::Restart() {
    stage = 0;
    step = 0;
    hueCounter = 0;
    twinkleBuffers = {};
    dropRipples = {};
    SeedRipple(dropRipples, ALTERNATE_COLUMN, BELOW_BIT);
    cornerBuffers = {};
    cornerRipples = {};
    SeedRipple(cornerRipples, CORNER_LEFT_COLUMN, TOP_BIT);
}

bool PreviewMoves(int mode) {
    switch (mode) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 18:
        return true;
    default: // 6 static colours, 7, 8, 9, 17 normal look, 20 the user mode's colours, unknown modes
        return false;
    }
}

PreviewPaint PreviewEngine::Tick(const PreviewSettings& s, bool& previewStarted) {
    if (!previewStarted) {
        Restart();
        previewStarted = true;
    }
    switch (s.mode) {
    case 1:
        ColumnWave(s);
        break;
    case 2:
        SlantedWave(s);
        break;
    case 3:
        SpiralWave(s);
        break;
    case 4:
        HueCycle(s);
        break;
    case 5:
        Breathing(s);
        break;
    case 6:
        StaticColours(s);
        break;
    case 10:
        Twinkle(s);
        break;
    case 11:
        KeyHues();
        break;
    case 12:
        ColumnRainbow(s);
        break;
    case 13:
        AlternateRipples(s);
        break;
    case 14:
        PressDemo(s);
        break;
    case 15:
        Drops(s);
        break;
    case 16:
        CornerRipples(s);
        break;
    case 18:
        Rings(s);
        break;
    case USER_LIGHTING_MODE:
        return PreviewPaint::LeaveKeys;
    default: // 7, 8, 9, 17 and modes the preview does not know
        PaintAll(NORMAL_LOOK);
        break;
    }
    return PreviewPaint::Keys;
}

void PreviewEngine::PaintColumn(std::size_t column, PreviewLook look) {
    for (const std::int8_t position : PreviewMatrixPositions[column]) {
        if (position >= 0) {
            frame[static_cast<std::size_t>(position)] = look;
        }
    }
}

void PreviewEngine::PaintAll(PreviewLook look) {
    frame.fill(look);
}

void PreviewEngine::ColumnWave(const PreviewSettings& s) {
    int& p = wavePhase;
    if (s.multicolour) {
        p = Wrap(p + Sign(s.direction) * 9, WHEEL);
        for (int c = 0; c < COLUMNS; ++c) {
            PaintColumn(static_cast<std::size_t>(c), ColourWheel[static_cast<std::size_t>((p + 9 * c) % WHEEL)]);
        }
        return;
    }
    p = Wrap(p + Sign(s.direction) * 7, WAVE);
    for (int c = 0; c < COLUMNS; ++c) {
        PaintColumn(static_cast<std::size_t>(c),
                    ScaleColour(s.effectColour, WaveCurve96[static_cast<std::size_t>((p + 7 * c) % WAVE)]));
    }
}

void PreviewEngine::SlantedWave(const PreviewSettings& s) {
    int& p = slantedPhase;
    if (s.multicolour) {
        p = Wrap(p + Sign(s.direction) * 4, WHEEL);
        for (int c = 0; c < COLUMNS; ++c) {
            PaintColumn(static_cast<std::size_t>(c), ColourWheel[static_cast<std::size_t>((p + 5 * c) % WHEEL)]);
        }
        return;
    }
    // The single-colour pulse always runs forward; the direction turns the slant instead, and only the
    // first direction (255) counts as forward here.
    p = (p + 4) % CURVE128;
    const int slant = s.direction == DIRECTION_FIRST ? 1 : -1;
    for (int c = 0; c < COLUMNS; ++c) {
        const int index = Wrap(p + slant * 5 * (c + 1), CURVE128);
        PaintColumn(static_cast<std::size_t>(c),
                    ScaleColour(s.effectColour, PulseCurve[static_cast<std::size_t>(index)]));
    }
}

void PreviewEngine::SpiralWave(const PreviewSettings& s) {
    int& p = spiralPhase;
    if (s.multicolour) {
        p = Wrap(p + Sign(s.direction) * 4, WHEEL);
        for (int k = 0; k < KEYS; ++k) {
            frame[static_cast<std::size_t>(k)] = ColourWheel[static_cast<std::size_t>((p + 5 * k) % WHEEL)];
        }
        return;
    }
    p = Wrap(p + Sign(s.direction) * 4, WAVE);
    for (int k = 0; k < KEYS; ++k) {
        frame[static_cast<std::size_t>(k)] =
            ScaleColour(s.effectColour, WaveCurve96[static_cast<std::size_t>((p + 5 * k) % WAVE)]);
    }
}

void PreviewEngine::HueCycle(const PreviewSettings& s) {
    huePhase = Wrap(huePhase + Sign(s.direction) * 2, WHEEL);
    PaintAll(ColourWheel[static_cast<std::size_t>(huePhase)]);
}

void PreviewEngine::Breathing(const PreviewSettings& s) {
    breathPhase = (breathPhase + 2) % CURVE128;
    const std::uint8_t intensity = BreathCurve128[static_cast<std::size_t>(breathPhase)];
    for (std::size_t c = 0; c < PREVIEW_COLUMNS; ++c) {
        const std::uint32_t colour = s.multicolour ? ColourWheel[7 * c] : s.effectColour;
        PaintColumn(c, ScaleColour(colour, intensity));
    }
}

void PreviewEngine::StaticColours(const PreviewSettings& s) {
    if (!s.multicolour) {
        PaintAll(s.effectColour);
        return;
    }
    std::size_t index = 0;
    for (std::size_t c = 0; c < PREVIEW_COLUMNS; ++c) {
        if (index >= WHEEL_ENTRIES) {
            index = 0;
        }
        PaintColumn(c, ColourWheel[index]);
        index += 9;
    }
}

void PreviewEngine::Twinkle(const PreviewSettings& s) {
    random.Reseed();
    for (int i = 0; i < 3; ++i) {
        twinklePosition = (twinklePosition + 1) % KEYS;
        const std::size_t position = TwinkleOrder[static_cast<std::size_t>(twinklePosition)];
        twinkleBuffers.intensity[position] = 255;
        twinkleBuffers.hue[position] = random.NextHue();
    }
    PaintFromBuffers(twinkleBuffers, FadeSpeed::Normal, s.multicolour, s.effectColour, frame);
}

void PreviewEngine::KeyHues() {
    if (!keyHuesSet) {
        // Start hues 33 apart along the spiral. A sum of exactly 192 stays 192; it is never shown, as
        // every tick advances the hue before showing it and 195 wraps to 0.
        int hue = 0;
        for (std::uint8_t& h : keyHues) {
            hue += 33;
            if (hue > WHEEL) {
                hue -= WHEEL;
            }
            h = static_cast<std::uint8_t>(hue);
        }
        keyHuesSet = true;
    }
    for (std::size_t k = 0; k < PREVIEW_KEY_COUNT; ++k) {
        int hue = keyHues[k] + 3;
        if (hue >= WHEEL) {
            hue = 0;
        }
        keyHues[k] = static_cast<std::uint8_t>(hue);
        frame[k] = ColourWheel[keyHues[k]];
    }
}

void PreviewEngine::ColumnRainbow(const PreviewSettings& s) {
    rainbowPhase = Wrap(rainbowPhase + Sign(s.direction) * 3, WHEEL);
    for (int c = 0; c < COLUMNS; ++c) {
        PaintColumn(static_cast<std::size_t>(c),
                    ColourWheel[static_cast<std::size_t>((rainbowPhase + 32 * c) % WHEEL)]);
    }
}

// A new ripple each time the last one's front reaches the other end of column 9: six steps apart.
void PreviewEngine::AlternateRipples(const PreviewSettings& s) {
    if (!rippleStarted13) {
        SeedRipple(alternateRipples, ALTERNATE_COLUMN, BELOW_BIT);
        rippleStarted13 = true;
    }
    const std::uint8_t fronts = alternateRipples.ColumnMask(ALTERNATE_COLUMN);
    if (fronts == TOP_ONLY) {
        SeedRipple(alternateRipples, ALTERNATE_COLUMN, TOP_BIT);
    } else if (fronts == BELOW_ONLY) {
        SeedRipple(alternateRipples, ALTERNATE_COLUMN, BELOW_BIT);
    }
    LightFronts(alternateRipples, alternateBuffers, s.multicolour, random);
    PropagateRipples(alternateRipples);
    PaintFromBuffers(alternateBuffers, FadeSpeed::Normal, s.multicolour, s.effectColour, frame);
}

void PreviewEngine::PressDemo(const PreviewSettings& s) {
    ++hueCounter;
    PressDemoStage(s.multicolour);
    PaintFromBuffers(demoBuffers, FadeSpeed::Fast, s.multicolour, s.effectColour, frame);
}

void PreviewEngine::LightDemoKey(int position, std::uint8_t hue) {
    if (position < 0) {
        return;
    }
    demoBuffers.intensity[static_cast<std::size_t>(position)] = 255;
    demoBuffers.hue[static_cast<std::size_t>(position)] = hue;
}

// Key presses along the script, then pairs of presses, then one ripple from "P" that ends when it has
// reached the left Ctrl key and that key has gone dark again.
void PreviewEngine::PressDemoStage(bool multicolour) {
    switch (stage) {
    case 0:
        // The step counter is shared with the drops and the rings; one carried over from them without an
        // effect change would point past the script, which then starts again.
        if (step < 0 || step >= static_cast<int>(PRESS_SCRIPT_STEPS)) {
            step = 0;
        }
        for (const std::int8_t position : SCRIPT_POSITIONS[static_cast<std::size_t>(step)]) {
            if (position >= 0) {
                hueCounter = static_cast<std::uint8_t>(hueCounter + 11);
                LightDemoKey(position, multicolour ? hueCounter : 0);
            }
        }
        if (++step == static_cast<int>(PRESS_SCRIPT_STEPS)) {
            step = 0;
            stage = 1;
        }
        break;
    case 1:
        if (step >= 0 && step < DEMO_PAIR_STEPS) {
            for (const std::int8_t position : PAIR_POSITIONS[static_cast<std::size_t>(step) % PRESS_PAIR_COUNT]) {
                ++hueCounter;
                LightDemoKey(position, multicolour ? hueCounter : 0);
            }
            ++step;
        } else if (demoBuffers.intensity[KEY_L] == 0) {
            step = 0;
            stage = 2;
        }
        break;
    case 2:
        SeedRipple(demoRipples, DEMO_RIPPLE_CELL.column, DEMO_RIPPLE_CELL.bit);
        stage = 3;
        break;
    case 3:
        LightFronts(demoRipples, demoBuffers, multicolour, random);
        PropagateRipples(demoRipples);
        if (demoBuffers.intensity[KEY_LEFT_CTRL] != 0) {
            stage = 4;
        }
        break;
    default:
        if (demoBuffers.intensity[KEY_LEFT_CTRL] == 0) {
            stage = 0;
            step = 0;
        }
        break;
    }
}

// Three new drops per step, three columns apart, falling one row per step.
void PreviewEngine::Drops(const PreviewSettings& s) {
    int column = (step + 7) % COLUMNS;
    for (int i = 0; i < 3; ++i) {
        column = (column + 3) % COLUMNS;
        SeedRipple(dropRipples, static_cast<std::size_t>(column), TOP_BIT);
    }
    step = column;
    LightFronts(dropRipples, twinkleBuffers, s.multicolour, random);
    FallDrops(dropRipples);
    PaintFromBuffers(twinkleBuffers, FadeSpeed::Normal, s.multicolour, s.effectColour, frame);
}

// A new ripple at one corner each time the last one's front reaches the other: 27 steps apart.
void PreviewEngine::CornerRipples(const PreviewSettings& s) {
    if (cornerRipples.ColumnMask(CORNER_LEFT_COLUMN) == TOP_ONLY) {
        SeedRipple(cornerRipples, CORNER_LEFT_COLUMN, TOP_BIT);
    }
    if (cornerRipples.ColumnMask(CORNER_RIGHT_COLUMN) == BELOW_ONLY) {
        SeedRipple(cornerRipples, CORNER_RIGHT_COLUMN, BELOW_BIT);
    }
    LightFronts(cornerRipples, cornerBuffers, s.multicolour, random);
    PropagateRipples(cornerRipples);
    PaintFromBuffers(cornerBuffers, FadeSpeed::Normal, s.multicolour, s.effectColour, frame);
}

void PreviewEngine::Rings(const PreviewSettings& s) {
    if (s.direction != 0) {
        step += 2;
        if (step >= WHEEL) {
            step = 0;
        }
    } else {
        step -= 2;
        if (step < 0) {
            step = WHEEL; // shows the colours of phase 0
        }
    }
    for (std::size_t r = 0; r < RING_COUNT; ++r) {
        const PreviewLook colour =
            ColourWheel[static_cast<std::size_t>(step + 21 * static_cast<int>(r + 1)) % WHEEL_ENTRIES];
        for (const std::int8_t position : RING_POSITIONS[r]) {
            if (position >= 0) {
                frame[static_cast<std::size_t>(position)] = colour;
            }
        }
    }
}

} // namespace quorvel
