// Waiting in a GoogleTest test for something the event loop brings about (QTRY_* report nothing
// outside a QTest run).
#pragma once

#include <QTest>

#include <functional>

namespace quorvel::app::test {

/// Runs the event loop until `done` holds; false when `ms` pass first.
inline bool Soon(const std::function<bool()>& done, int ms = 10000) {
    return QTest::qWaitFor(done, ms);
}

} // namespace quorvel::app::test

#define ASSERT_SOON(condition)                                                                                         \
    ASSERT_TRUE(::quorvel::app::test::Soon([&] { return static_cast<bool>(condition); })) << #condition
#define EXPECT_SOON(condition)                                                                                         \
    EXPECT_TRUE(::quorvel::app::test::Soon([&] { return static_cast<bool>(condition); })) << #condition
