# Script mode: writes the version header with the checkout's short revision.
# Runs on every build; configure_file leaves the header untouched when the
# revision is the same, so only a new commit rebuilds what includes it.
execute_process(
  COMMAND git rev-parse --short=7 HEAD
  WORKING_DIRECTORY ${SOURCE_DIR}
  OUTPUT_VARIABLE MOVRANT_BUILD_SHA
  OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET)
if(NOT MOVRANT_BUILD_SHA)
  set(MOVRANT_BUILD_SHA "unknown sha")
endif()
configure_file(${INPUT} ${OUTPUT} @ONLY)
