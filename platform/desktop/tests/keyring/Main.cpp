// The keyring suite's tests each run in a process of their own, also when
// the binary runs whole: the session bus and the keyring service are bound
// once per process by the library that talks to them.
#include "platform/core/testing/ChildTest.h"

int main(int argc, char** argv) {
    return core::testing::runEachTestAlone(argc, argv);
}
