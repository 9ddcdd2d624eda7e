# The Debian package movrant_<version>_<arch>.deb (tools/dev.sh package).
# Library dependencies come from dpkg-shlibdeps; Qt's own Czech and Croatian
# texts are loaded from qttranslations5-l10n, and the journal's SQLite driver is
# a plugin that no library links (the PostgreSQL one is only for teams).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME movrant)
# 2019.12+291-1 (cmake/SourceVersion.cmake): newer with every commit, so apt
# upgrades an installed build; the tool's own version text stays 2019.12.
set(CPACK_PACKAGE_VERSION ${MOVRANT_UPSTREAM_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${MOVRANT_DEBIAN_REVISION})
set(CPACK_PACKAGE_VENDOR "Tessaly")
set(CPACK_PACKAGE_CONTACT "Tessaly <support@tessaly.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration tool for Movrant converters")
# Lines of at most 80 characters; an empty line becomes a paragraph break.
set(CPACK_PACKAGE_DESCRIPTION "\
With this tool a technician connects to a Movrant converter over a USB-UART
serial line or a serial server (tcp://, rfc2217://), reads, edits and writes
its configuration, works with its Lua script and console and flashes its
firmware. Configurations are kept as files and YAML frame scripts, and every
operation can be recorded in a provisioning journal (SQLite or PostgreSQL).

The package holds movrant-config (the window, in English, Czech and
Croatian), movrant-cli (the command line, for scripted work on several
converters at once) and converter-sim (a simulated converter for training and
demonstrations).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Stripping leaves the compilers' .comment notes in every binary; Debian's
# own packages go without them (dh_strip).
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB_RECURSE binaries "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/*"
                               "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/*.so")
    foreach(binary ${binaries})
      execute_process(COMMAND objcopy --remove-section=.comment ${binary} RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "objcopy could not remove .comment from ${binary}")
      endif()
    endforeach()
  endif()
]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qttranslations5-l10n, libqt5sql5-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libqt5sql5-psql)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.tessaly.example/")
include(CPack)
