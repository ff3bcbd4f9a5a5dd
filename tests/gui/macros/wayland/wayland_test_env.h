// What the Wayland tests of the dialog run against: the test compositor Qt is connected to, or why
// there is none.
#pragma once

#include <QString>

#ifdef QUORVEL_TEST_COMPOSITOR
#include "test_compositor.h"
#endif

namespace quorvel::test {

#ifdef QUORVEL_TEST_COMPOSITOR
/// The compositor of the run; null when the run is offscreen.
TestCompositor* Compositor();
#endif
/// Why the run is offscreen; empty under the test compositor.
QString WaylandSkipReason();

} // namespace quorvel::test
