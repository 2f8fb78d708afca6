# The generated header zembralo_version.h (see cmake/version.h.in), on the include path of
# zem_platform and of everything that links it.
set(ZEM_SHARE_SUBDIR ${CMAKE_INSTALL_DATADIR}/zembralo)
file(RELATIVE_PATH ZEM_SHARE_FROM_BIN
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${ZEM_SHARE_SUBDIR})
set(ZEM_GENERATED_INCLUDE ${CMAKE_BINARY_DIR}/include/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${ZEM_GENERATED_INCLUDE}/zembralo_version.h
  @ONLY)
