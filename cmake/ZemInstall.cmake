# What `cmake --install` puts where (GNU directories under the prefix), and the Debian package
# that CPack's DEB generator makes from the same rules (scripts/package.sh).
#   bin/                           zembralo, vakdata, vakprint, vakhelp, zembralo-start
#   share/zembralo/                the sample installation's readable sources (sample/ as is)
#   share/man/man1, man5           the manual pages (man/), compressed
#   share/doc/zembralo/            README.md with its pictures, copyright, changelog.gz
# The programs find share/zembralo from their own folder (platform/install_paths.h), so the
# tree works wherever it is installed or unpacked.
install(TARGETS zembralo vakdata vakprint vakhelp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/launcher/zembralo-start
        DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/sample/ DESTINATION ${ZEM_SHARE_SUBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs DESTINATION ${CMAKE_INSTALL_DOCDIR}
        FILES_MATCHING PATTERN "*.png")

# The change log, compressed without a time stamp so that two builds give the same bytes.
set(ZEM_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${ZEM_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" gzip ${CMAKE_SOURCE_DIR}/packaging/changelog
          ${ZEM_CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(zem_changelog ALL DEPENDS ${ZEM_CHANGELOG})
install(FILES ${ZEM_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zembralo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Zembralo developers <zembralo@example.org>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # zembralo_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (the CUPS client library among them, not the server) are
# found by dpkg-shlibdeps from the binaries themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The spooler sets its PDFs in DejaVu Sans Mono, which no library pulls in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "reminder letters and address labels for outstanding receipts
A console tool with which a property administrator's operator sends reminder
letters, or prints address labels, for the units of administered properties
whose receipts are outstanding. It comes with vakdata (the data files),
vakprint (the print spooler: PDF, CUPS printer queues, a terminal preview),
vakhelp (the help files) and a sample installation to try it on.")
include(CPack)
