// Plugs the fake keyboard in for the benchmark.
#pragma once

#include "fake_node.h"

namespace quorvel::devbridge::test {

/// Plugs the standard keyboard in; every node opened from now on answers through `handler`.
void PlugFakeKeyboard(FakeNodeEnd::RequestHandler handler);

} // namespace quorvel::devbridge::test
