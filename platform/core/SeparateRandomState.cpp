#include "platform/core/SeparateRandomState.h"

#include <cstdlib>

namespace core {

// initstate() keeps where the caller's state stood inside that state, so
// setstate() resumes it at the same place.
SeparateRandomState::SeparateRandomState() : m_callers(initstate(1, m_private.data(), m_private.size())) {}

SeparateRandomState::~SeparateRandomState() {
    if (m_callers) setstate(m_callers);
}

}  // namespace core
