// Reads of an area that are taken only when their content could be the area's and, where asked, only
// once two reads agree: scripted answers, one per read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/settled_read.h"

namespace quorvel::test {
namespace {

// One read: its result and, when done, the byte the whole area reads as ('0' cannot be the area's).
struct Answer {
    // The content is used only when the result is RESULT_DONE; a failed read leaves the buffer
    // alone.
    int result;
    char content;
};

struct SettleCase {
    const char* name;
    ReadTrust trust;
    std::vector<Answer> answers;
    int result;
    char content; // what the buffer holds afterwards; 0 when it holds no meaning
    std::size_t reads;
};

void PrintTo(const SettleCase& c, std::ostream* out) {
    *out << c.name;
}

class SettledRead : public ::testing::TestWithParam<SettleCase> {};

// Plays the scripted answers to ReadSettled one by one, then compares its result, the number of
// reads it made and what it left in the buffer.
TEST_P(SettledRead, TakesOnlyContentThatPassesAndAgrees) {
    const SettleCase& c = GetParam();
    std::size_t reads = 0;
    const AreaRead read = [&](std::span<std::uint8_t> into) {
        // A read past the script fails the test, and the failing result keeps the index within the
        // answers.
        if (reads >= c.answers.size()) {
            ADD_FAILURE() << "read " << reads + 1 << " was not expected";
            return RESULT_NO_ANSWER;
        }
        const Answer& answer = c.answers[reads++];
        if (answer.result == RESULT_DONE) {
            std::fill(into.begin(), into.end(), static_cast<std::uint8_t>(answer.content));
        }
        return answer.result;
    };
    // Looking at the first byte is enough, as each answer fills the whole area with one value.
    const AreaCheck possible = [](std::span<const std::uint8_t> bytes) { return bytes.front() != '0'; };
    // No answer uses 'x', so a buffer that was never filled cannot pass for a read one.
    std::vector<std::uint8_t> buffer(5, 'x');
    EXPECT_EQ(ReadSettled(buffer, read, possible, c.trust), c.result);
    EXPECT_EQ(reads, c.reads);
    if (c.content != 0) {
        EXPECT_EQ(buffer, std::vector<std::uint8_t>(5, static_cast<std::uint8_t>(c.content)));
    }
}

constexpr Answer A{RESULT_DONE, 'a'};
constexpr Answer B{RESULT_DONE, 'b'};
constexpr Answer C{RESULT_DONE, 'c'};
constexpr Answer ZEROS{RESULT_DONE, '0'};
constexpr Answer REFUSED{RESULT_REFUSED_FE, 0};

// Checked takes the first possible content and allows one more read; TwiceAlike allows three reads
// and needs two possible ones that agree. In A, ZEROS, A the first and third agree. In ZEROS, A,
// ZEROS the two alike reads do not count, because the check rejects them, and the result is
// impossible rather than unsettled. A failed command ends either kind at once.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SettledRead,
    ::testing::Values(
        SettleCase{"CheckedOnce", ReadTrust::Checked, {A}, RESULT_DONE, 'a', 1},
        SettleCase{"CheckedReadAgainAfterZeros", ReadTrust::Checked, {ZEROS, A}, RESULT_DONE, 'a', 2},
        SettleCase{"CheckedZerosTwice", ReadTrust::Checked, {ZEROS, ZEROS}, RESULT_READ_IMPOSSIBLE, '0', 2},
        SettleCase{"CheckedFailedCommandEndsAtOnce", ReadTrust::Checked, {REFUSED}, RESULT_REFUSED_FE, 0, 1},
        SettleCase{"TwiceAlike", ReadTrust::TwiceAlike, {A, A}, RESULT_DONE, 'a', 2},
        SettleCase{"ThirdReadSettlesWithTheFirst", ReadTrust::TwiceAlike, {A, B, A}, RESULT_DONE, 'a', 3},
        SettleCase{"ThirdReadSettlesWithTheSecond", ReadTrust::TwiceAlike, {A, B, B}, RESULT_DONE, 'b', 3},
        SettleCase{"ZerosBetweenTwoAlike", ReadTrust::TwiceAlike, {A, ZEROS, A}, RESULT_DONE, 'a', 3},
        SettleCase{"ZerosFirst", ReadTrust::TwiceAlike, {ZEROS, A, A}, RESULT_DONE, 'a', 3},
        SettleCase{"ZerosTwiceAreImpossible", ReadTrust::TwiceAlike, {ZEROS, A, ZEROS}, RESULT_READ_IMPOSSIBLE, '0', 3},
        SettleCase{"ThreeDifferentNeverSettle", ReadTrust::TwiceAlike, {A, B, C}, RESULT_READ_UNSETTLED, 'c', 3},
        SettleCase{
            "ZerosAndTwoDifferentNeverSettle", ReadTrust::TwiceAlike, {ZEROS, A, B}, RESULT_READ_UNSETTLED, 'b', 3},
        SettleCase{"FailedSecondReadEndsIt", ReadTrust::TwiceAlike, {A, REFUSED}, RESULT_REFUSED_FE, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a check any content passes; alike reads still decide.
TEST(SettledReadWithoutCheck, ZerosCountAsContent) {
    // The second read gives 7 and the others 0, so the sequence is 0, 7, 0 and the third read
    // settles with the first. With a check that rejects zeros this could not succeed.
    int reads = 0;
    const AreaRead read = [&](std::span<std::uint8_t> into) {
        std::fill(into.begin(), into.end(), static_cast<std::uint8_t>(reads++ == 1 ? 7 : 0));
        return RESULT_DONE;
    };
    // Starts at 9, a value no read delivers, so the zeros at the end must come from a read.
    std::vector<std::uint8_t> buffer(3, 9);
    EXPECT_EQ(ReadSettled(buffer, read, {}, ReadTrust::TwiceAlike), RESULT_DONE);
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(3, 0));
}

} // namespace
} // namespace quorvel::test
