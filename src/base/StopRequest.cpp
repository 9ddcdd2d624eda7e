/*
 * Keeps one flag pointer per thread; nested scopes restore the previous one, so they must end
 * innermost first.
 */
#include "base/StopRequest.h"

namespace stoprequest {
namespace {
thread_local const std::atomic<bool> *currentFlag = nullptr;
}

bool stopRequested() { return currentFlag && currentFlag->load(); }

Scope::Scope(const std::atomic<bool> &flag)
    : m_previous(currentFlag)
{
    currentFlag = &flag;
}

Scope::~Scope() { currentFlag = m_previous; }

} // namespace stoprequest
