# Read by cpack for each generator it runs: the Debian package gets Debian's
# layout of the documentation (cmake/debian_layout.cmake).
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_CUSTOM_INSTALL_VARIABLES "HOPSCOTCH_DEBIAN_LAYOUT=ON")
endif()
