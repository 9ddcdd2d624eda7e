# Script mode: writes the version header with the checkout's short revision
# and the package version. Runs on every build; configure_file leaves the
# header untouched when both are the same, so only a new commit rebuilds what
# includes it.
include(${CMAKE_CURRENT_LIST_DIR}/SourceVersion.cmake)
movrant_source_version(${SOURCE_DIR} ${VERSION_TEXT})
configure_file(${INPUT} ${OUTPUT} @ONLY)
