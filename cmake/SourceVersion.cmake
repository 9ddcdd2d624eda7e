# What the checkout says about the source being built, for the version header
# (configure or script mode alike):
#   MOVRANT_BUILD_SHA        the short revision, or "unknown sha"
#   MOVRANT_COMMIT_COUNT     commits up to that revision, 0 outside a checkout
#   MOVRANT_UPSTREAM_VERSION the tool's version text with the commit count:
#                            2019.12+291, so every commit's package is newer
#                            than the one before while the tool keeps its
#                            version text
#   MOVRANT_DEBIAN_REVISION  the packaging's revision of it (1)
#   MOVRANT_PACKAGE_VERSION  the Debian package's version, 2019.12+291-1
#   MOVRANT_SOURCE_DATE      the last commit's day (2027-01-02), for manual pages
#   MOVRANT_SOURCE_DATE_RFC2822  the same moment as a Debian changelog writes it
# Dates come from the commit, not from the clock, so that building the same
# revision twice gives the same files. Outside a checkout SOURCE_DATE_EPOCH is
# used when set, else the time of the build.
# A shallow clone counts only the commits it holds: build packages from full
# clones.
function(movrant_source_version source_dir version_text)
  execute_process(COMMAND git rev-parse --short=7 HEAD WORKING_DIRECTORY ${source_dir}
    OUTPUT_VARIABLE sha OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE sha_failed)
  execute_process(COMMAND git rev-list --count HEAD WORKING_DIRECTORY ${source_dir}
    OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${source_dir}
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(sha_failed OR NOT sha)
    set(sha "unknown sha")
  endif()
  if(NOT count MATCHES "^[0-9]+$")
    set(count 0)
  endif()
  # string(TIMESTAMP) formats SOURCE_DATE_EPOCH when it is set.
  if(epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  endif()
  string(TIMESTAMP day "%Y-%m-%d" UTC)
  string(TIMESTAMP rfc2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(MOVRANT_BUILD_SHA "${sha}" PARENT_SCOPE)
  set(MOVRANT_COMMIT_COUNT ${count} PARENT_SCOPE)
  set(MOVRANT_UPSTREAM_VERSION "${version_text}+${count}" PARENT_SCOPE)
  set(MOVRANT_DEBIAN_REVISION 1 PARENT_SCOPE)
  set(MOVRANT_PACKAGE_VERSION "${version_text}+${count}-1" PARENT_SCOPE)
  set(MOVRANT_SOURCE_DATE ${day} PARENT_SCOPE)
  set(MOVRANT_SOURCE_DATE_RFC2822 "${rfc2822}" PARENT_SCOPE)
endfunction()
