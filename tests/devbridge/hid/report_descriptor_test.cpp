// Telling the keyboard's collections apart on a shared node: the descriptor parser and the routes
// built from it.
#include <gtest/gtest.h>

#include "keyboard_fixture.h"
#include "keyboard_scan.h"
#include "report_descriptor.h"

namespace quorvel::devbridge {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes SharedDescriptor() {
    return test::StandardKeyboard()[1].descriptor;
}

TEST(ReportDescriptor, SharedInterfaceGivesEachCollectionItsReportIds) {
    const ReportLayout layout = ParseReportDescriptor(SharedDescriptor());
    EXPECT_TRUE(layout.numbered);
    // A wrong count has to stop the test here, because the loop below indexes four collections.
    ASSERT_EQ(layout.collections.size(), 4u);

    struct Expected {
        std::uint16_t page, usage;
        Bytes in, out;
    };
    const Expected expected[] = {
        // The key collection switches to the key usage page inside; it stays a page-1 collection.
        {0x0001, 0x0006, {1}, {}},
        {0x000C, 0x0001, {3}, {}},
        {0xFF1C, 0x0092, {4}, {4}},
        {0x0008, 0x0089, {}, {5}},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const CollectionReports& c = layout.collections[i];
        EXPECT_EQ(c.usagePage, expected[i].page);
        EXPECT_EQ(c.usage, expected[i].usage);
        EXPECT_EQ(c.inputIds, expected[i].in);
        EXPECT_EQ(c.outputIds, expected[i].out);
    }
    // A collection is found only when both page and usage match: the same page with usage 0x0093
    // finds nothing.
    ASSERT_NE(layout.Find(0xFF1C, 0x0092), nullptr);
    EXPECT_EQ(layout.Find(0xFF1C, 0x0093), nullptr);
}

// Each case isolates one form of item. Only the first collection is compared in detail, so a case
// that expects more would need its own checks.
TEST(ReportDescriptor, ItemForms) {
    struct Case {
        const char* name;
        Bytes descriptor;
        bool numbered;
        std::size_t collections;
        std::uint16_t page, usage; // of the first collection
        Bytes inputIds;
    };
    // 0x0B carries 92 00 1C FF, low byte first, so 0xFF1C0092 splits into page 0xFF1C and usage
    // 0x0092. In the pop case A4 saves page 0x0C, 05 01 changes it and B4 brings 0x0C back before
    // A1 opens the collection. The long item FE 02 10 has the two data bytes A1 01, which would
    // open a collection if they were read as items. The truncated case ends in 06, which needs two
    // data bytes and has one. The id list {0} stands for reports without an id.
    const Case cases[] = {
        {"boot keyboard without ids", test::StandardKeyboard()[0].descriptor, false, 1, 0x0001, 0x0006, {0}},
        {"usage of four bytes carries its page",
         {0x0B, 0x92, 0x00, 0x1C, 0xFF, 0xA1, 0x01, 0x85, 0x04, 0x81, 0x02, 0xC0},
         true,
         1,
         0xFF1C,
         0x0092,
         {4}},
        {"pop restores the pushed page",
         {0x05, 0x0C, 0xA4, 0x05, 0x01, 0xB4, 0x09, 0x01, 0xA1, 0x01, 0x81, 0x00, 0xC0},
         false,
         1,
         0x000C,
         0x0001,
         {0}},
        {"a nested collection's reports belong to the top one",
         {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x09, 0xE9, 0xA1, 0x02, 0x81, 0x02, 0xC0, 0xC0},
         true,
         1,
         0x000C,
         0x0001,
         {3}},
        {"a long item is skipped whole",
         {0xFE, 0x02, 0x10, 0xA1, 0x01, 0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x81, 0x00, 0xC0},
         false,
         1,
         0x000C,
         0x0001,
         {0}},
        {"a truncated item ends the parse, keeping what came before",
         {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x81, 0x00, 0xC0, 0x06, 0x1C},
         true,
         1,
         0x000C,
         0x0001,
         {3}},
        {"a long item running past the end", {0xFE, 0x40, 0x00, 0x01}, false, 0, 0, 0, {}},
        {"empty", {}, false, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportLayout layout = ParseReportDescriptor(c.descriptor);
        EXPECT_EQ(layout.numbered, c.numbered);
        // A wrong count ends the test before collections[0] is read from a list that may be empty.
        ASSERT_EQ(layout.collections.size(), c.collections);
        if (c.collections > 0) {
            EXPECT_EQ(layout.collections[0].usagePage, c.page);
            EXPECT_EQ(layout.collections[0].usage, c.usage);
            EXPECT_EQ(layout.collections[0].inputIds, c.inputIds);
        }
    }
}

TEST(ReportDescriptor, HostileInputEndsWithoutHarm) {
    // Endless nesting, endless pushes and unmatched ends.
    Bytes nested;
    // Each round opens a collection inside the last one and none is closed. Nested collections
    // belong to the top one, so 10000 levels still give one entry.
    for (int i = 0; i < 10000; ++i) {
        nested.insert(nested.end(), {0x09, 0x01, 0xA1, 0x01});
    }
    EXPECT_EQ(ParseReportDescriptor(nested).collections.size(), 1u);
    // A4 carries no data bytes, so this is 10000 pushes with no pop.
    const Bytes pushes(10000, 0xA4);
    EXPECT_TRUE(ParseReportDescriptor(pushes).collections.empty());
    // No collection is open, so these ends have nothing to close.
    const Bytes ends(100, 0xC0);
    EXPECT_TRUE(ParseReportDescriptor(ends).collections.empty());
    // 0xFF is the prefix of a short item with four data bytes, so 4096 bytes make 819 items of
    // five bytes and one prefix cut off from its data.
    const Bytes noise(4096, 0xFF);
    EXPECT_TRUE(ParseReportDescriptor(noise).collections.empty());
}

TEST(NodeRoute, SharedNodeRoutesByReportId) {
    // The flags say that the node carries the command, consumer and LED units, in that order.
    const NodeRoute route = BuildRoute("n", {true, true, true}, SharedDescriptor());
    ASSERT_TRUE(route.descriptorKnown);
    // On a numbered node byte 0 is the report id, so the data starts at byte 1.
    EXPECT_EQ(route.DataOffset(), 1u);
    EXPECT_EQ(route.UnitOfInput(4), UnitKind::Command);
    EXPECT_EQ(route.UnitOfInput(3), UnitKind::Consumer);
    EXPECT_EQ(route.UnitOfInput(1), std::nullopt) << "key reports are none of the library's business";
    EXPECT_EQ(route.UnitOfInput(5), std::nullopt) << "the LED collection has no input report";
    EXPECT_EQ(route.UnitOfInput(9), std::nullopt);

    EXPECT_TRUE(route.AcceptsOutput(UnitKind::Command, 4, false));
    EXPECT_TRUE(route.AcceptsOutput(UnitKind::Led, 5, false));
    EXPECT_FALSE(route.AcceptsOutput(UnitKind::Led, 4, false)) << "id 4 would reach the command collection";
    EXPECT_FALSE(route.AcceptsOutput(UnitKind::Command, 5, false));
    EXPECT_FALSE(route.AcceptsOutput(UnitKind::Consumer, 3, false)) << "the consumer collection takes no output";
    EXPECT_FALSE(route.AcceptsOutput(UnitKind::Command, 4, true)) << "no feature report is declared";
}

TEST(NodeRoute, WithoutDescriptorTheCommandIdDecides) {
    // With an empty descriptor only the flags are left to go by: id 4 picks the command unit and
    // id 3 falls to the consumer unit.
    const NodeRoute shared = BuildRoute("n", {true, true, false}, {});
    EXPECT_FALSE(shared.descriptorKnown);
    EXPECT_EQ(shared.UnitOfInput(4), UnitKind::Command);
    EXPECT_EQ(shared.UnitOfInput(3), UnitKind::Consumer);

    // The command unit is alone on this node, so there is nothing to tell apart and even id 7 goes
    // to it.
    const NodeRoute alone = BuildRoute("n", {true, false, false}, {});
    EXPECT_EQ(alone.UnitOfInput(7), UnitKind::Command);
    EXPECT_TRUE(alone.AcceptsOutput(UnitKind::Command, 4, false));
    EXPECT_FALSE(alone.AcceptsOutput(UnitKind::Led, 5, false)) << "the node does not carry the LED unit";

    // A descriptor that lacks a collection the enumeration listed is not trusted.
    const NodeRoute disagreeing = BuildRoute("n", {true, false, false}, test::StandardKeyboard()[0].descriptor);
    // The boot descriptor declares only page 0x0001, usage 0x0006, while the flag announces the
    // command collection, so the route must count the descriptor as unknown.
    EXPECT_FALSE(disagreeing.descriptorKnown);
}

} // namespace
} // namespace quorvel::devbridge
