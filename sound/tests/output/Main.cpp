// The wave-output tests each run in a process of their own, also when the
// binary runs whole: the audio library reads its output settings (which file
// to write) once per process.
#include "platform/core/testing/ChildTest.h"

int main(int argc, char** argv) {
    return core::testing::runEachTestAlone(argc, argv);
}
