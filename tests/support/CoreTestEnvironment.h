#pragma once

#include "link/ConverterSession.h"
#include "link/FrameCatalogue.h"

// What a core test starts from: a fresh converter session, installed on the
// test's thread so that the exchanges the test sends itself use it, and the
// M-Bus catalogue. Made in init(), dropped in cleanup().
class CoreTestEnvironment {
public:
    CoreTestEnvironment() { setBusVariant(BusVariant::Mbus); }
    ~CoreTestEnvironment() { setBusVariant(BusVariant::Mbus); }
    CoreTestEnvironment(const CoreTestEnvironment &) = delete;
    CoreTestEnvironment &operator=(const CoreTestEnvironment &) = delete;

    ConverterSession session;

private:
    const ConverterSession::Scope m_scope{session};
};
