// The director suite's tests each run in a process of their own, also when
// the binary runs whole: the director's type is chosen once per process and
// the shared director lives until the process ends.
#include "platform/core/testing/ChildTest.h"

int main(int argc, char** argv) {
    return core::testing::runEachTestAlone(argc, argv);
}
