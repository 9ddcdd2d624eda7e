#pragma once

#include "link/ConverterSession.h"

// What a core test starts from: a fresh converter session, installed on the
// test's thread so that the exchanges the test sends itself use it. Made in
// init(), dropped in cleanup().
class CoreTestEnvironment {
public:
    CoreTestEnvironment() = default;
    CoreTestEnvironment(const CoreTestEnvironment &) = delete;
    CoreTestEnvironment &operator=(const CoreTestEnvironment &) = delete;

    ConverterSession session;

private:
    const ConverterSession::Scope m_scope{session};
};
