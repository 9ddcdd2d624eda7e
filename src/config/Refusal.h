#pragma once

#include "base/UiText.h"

// Why values could not be turned into blocks for the converter: a message
// for the user (error kind), in the source language.
struct Refusal {
    UiText text;
    UiText informativeText;
};
