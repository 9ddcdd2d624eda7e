#pragma once

// What follows a complete Lua upload: the converter's restart, as after the
// Lua editor's "Send", or nothing, for an upload before a configuration
// write, which restarts the converter itself once it has written.
enum class AfterUpload { Restart, NoRestart };
