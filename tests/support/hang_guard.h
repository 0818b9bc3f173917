#pragma once
// Ends the test program when a call blocks instead of returning: opening or
// reading a FIFO without a writer waits forever, and a test that waits
// forever tells nobody anything.

#include <unistd.h>

namespace morvane::test {

class HangGuard {
public:
    explicit HangGuard(unsigned seconds) { ::alarm(seconds); }
    ~HangGuard() { ::alarm(0); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

} // namespace morvane::test
