#pragma once

#include <QString>

// Why values could not be turned into blocks for the converter: a message
// for the user (error kind), or none when the preparation stops silently.
struct Refusal {
    QString text;             // translated; empty: no message is shown
    QString informativeText;  // translated
};
