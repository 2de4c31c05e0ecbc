// Waiting in a test on a real child program (a stand-in dialog, a helper): the test polls as the
// game does, with a short real pause between polls, bounded by a count, so a child that never
// answers fails the test instead of hanging it. Nothing is measured against the clock.
#pragma once

#include <unistd.h>

namespace testsupport {

// Calls done() until it is true, at most `polls` times, 2 ms apart (10 s in all by default).
template <class Done>
bool pollUntil(Done done, int polls = 5000) {
    for (int i = 0; i < polls; ++i) {
        if (done()) return true;
        ::usleep(2000);
    }
    return done();
}

}  // namespace testsupport
