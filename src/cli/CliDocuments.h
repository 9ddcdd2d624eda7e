#pragma once

#include <QString>

// The manual page's and the bash completion's parts that describe the
// commands and options, made from the command table at build time
// (movrant-cli-docs), so that they follow every change of the table.
namespace clidocs {

// The manual page: `pageTemplate` with @COMMANDS@ and @OPTIONS@ replaced by
// their sections' bodies.
QString manualPage(const QString &pageTemplate);

// The whole bash completion script.
QString bashCompletion();

} // namespace clidocs
