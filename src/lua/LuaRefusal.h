#pragma once

#include "base/UiText.h"

#include <QMetaType>

// Why a Lua step did not go ahead: the text of an error box and its detail,
// both for the user.
struct LuaRefusal {
    UiText text;
    UiText detail;
};
Q_DECLARE_METATYPE(LuaRefusal)
