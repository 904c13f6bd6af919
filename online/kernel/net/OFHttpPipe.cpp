/*
 * Holds one unowned pipe pointer for the process; without a pipe, piping counts as disabled.
 */
#include "online/kernel/net/OFHttpPipe.h"

namespace {
OFHttpPipe* g_pipe = nullptr;
}

OFHttpPipe* OFHttpPipe::installed() {
    return g_pipe;
}

void OFHttpPipe::install(OFHttpPipe* pipe) {
    g_pipe = pipe;
}

bool OFHttpPipe::isHttpPipeEnabled() {
    return g_pipe && g_pipe->isPipeAvailable();
}
