#pragma once

#include "link/ConverterSession.h"

// What a core test starts from: a fresh converter session, which the test
// hands to the workers and exchanges it runs. Made in init(), dropped in
// cleanup().
class CoreTestEnvironment {
public:
    CoreTestEnvironment() = default;
    CoreTestEnvironment(const CoreTestEnvironment &) = delete;
    CoreTestEnvironment &operator=(const CoreTestEnvironment &) = delete;

    ConverterSession session;
};
