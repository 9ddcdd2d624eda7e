#pragma once

#include "base/UiText.h"

// Why a file was not written or not applied, for the error message box.
struct FileFailure {
    UiText text;
    UiText informativeText;
};
