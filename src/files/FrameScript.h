#pragma once

#include "base/Result.h"
#include "config/ConfigValues.h"
#include "config/PreparedConfig.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The frame script: a prepared configuration as a commented YAML document of
// ready-made CONFIG frames (each the 102-digit dry-run text of its frame),
// for configuring a converter frame by frame without this tool.

// Whether the prepared configuration switches the converter's Lua script on:
// then the script's frames stand in the frame script instead of the tables.
bool usesLua(const PreparedConfig &prepared);

// The YAML text ("saveConfIntoYAML" without its dialog). `values` are those
// the configuration was prepared from: they give the comments' words;
// `luaItems` is the Lua builder's dry-run list (comment items "CMT|..." and
// frame texts, alternating), used when usesLua(prepared). Nothing when the
// configuration document cannot be built from the values; a failure ("Failed
// to save YAML file!" and the loader's reason) when the YAML writer cannot be
// loaded.
Result<std::optional<QByteArray>> frameScriptText(const PreparedConfig &prepared, const ConfigValues &values,
                                                  BusVariant bus, bool useOnlyLua, bool isNBIoT,
                                                  const QStringList &luaItems);

// Writes the text into `path`; the previous file stays as it was unless the
// new one is complete. A failure carries "Failed to save YAML file!".
Result<void> saveFrameScript(const QString &path, const QByteArray &text);
