# What `cmake --install` puts beside the programs, and the packages `cpack`
# makes from it: a Debian package on Linux, a ZIP in the Windows cross builds.
# The programs install themselves (app/ and tools/dsview/); the version of
# both packages is the project's version.

include(GNUInstallDirs)

# The manual pages carry the project's version: they are configured into the
# build tree (man/NAME.1), and installed and rendered from there.
foreach(page IN ITEMS hopscotch dsview)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
endforeach()

set(HOPSCOTCH_PACKAGE_MAINTAINER "hopscotch maintainers <maintainers@hopscotch.example.org>"
    CACHE STRING "Maintainer named in the Debian package and its changelog")

set(CPACK_PACKAGE_NAME hopscotch)
set(CPACK_PACKAGE_VENDOR "hopscotch developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "odd-even hopscotch solver for a 2-D linear parabolic equation")
set(CPACK_PACKAGE_DESCRIPTION
    "hopscotch solves u_t = b1 u_xx + b2 u_yy + a1 u_x + a2 u_y + f on the unit
square by the odd-even hopscotch finite-difference scheme, in x87 extended
arithmetic, and writes the computed time levels to the binary file ds.dat,
which is defined bit for bit. dsview checks, measures, compares, exports and
pictures that file (PNG heat maps, SVG charts, animated GIF).")
set(CPACK_PACKAGE_CONTACT "${HOPSCOTCH_PACKAGE_MAINTAINER}")

if(WIN32)
  # ----- Windows: a ZIP with the program at its top ---------------------------
  # hopscotch.exe goes in stripped, without its symbols and debug information;
  # the place in a failure report is an address in it all the same, and
  # addr2line finds its line in the unstripped program of the build
  # (build-win32/hopscotch.exe), whose code is the same byte for byte.
  # The manual page is rendered as plain text with CR LF line ends, for
  # Notepad; groff comes from the machine that cross-compiles.
  find_program(HOPSCOTCH_GROFF groff)
  if(HOPSCOTCH_GROFF)
    set(text_page ${CMAKE_BINARY_DIR}/hopscotch.1.txt)
    add_custom_command(
      OUTPUT ${text_page}
      COMMAND ${CMAKE_COMMAND} -DGROFF=${HOPSCOTCH_GROFF} -DINPUT=${CMAKE_BINARY_DIR}/man/hopscotch.1
              -DOUTPUT=${text_page} -P ${PROJECT_SOURCE_DIR}/cmake/render_man_text.cmake
      DEPENDS ${CMAKE_BINARY_DIR}/man/hopscotch.1 ${PROJECT_SOURCE_DIR}/cmake/render_man_text.cmake
      COMMENT "Rendering the manual page as text")
    add_custom_target(hopscotch_man_text ALL DEPENDS ${text_page})
    install(FILES ${text_page} DESTINATION .)
  else()
    message(WARNING "groff not found: the ZIP will not hold the manual page as text")
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION docs)

  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(windows_flavour win64)
  else()
    set(windows_flavour win32)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME hopscotch-${PROJECT_VERSION}-${windows_flavour})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_STRIP_FILES ON)
else()
  # ----- Linux: the GNU layout, and a Debian package of it --------------------
  install(FILES ${CMAKE_BINARY_DIR}/man/hopscotch.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  if(TARGET dsview)
    install(FILES ${CMAKE_BINARY_DIR}/man/dsview.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

  # Debian wants compressed manual pages, a copyright file and a changelog
  # in the package; a plain install keeps the pages as they are. cpack turns
  # this on for the DEB generator (cmake/cpack_options.cmake).
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
  install(CODE "set(HOPSCOTCH_DEBIAN_STAGE_MAN_DIR \"${CMAKE_INSTALL_MANDIR}/man1\")
set(HOPSCOTCH_DEBIAN_STAGE_DOC_DIR \"${CMAKE_INSTALL_DOCDIR}\")
set(HOPSCOTCH_DEBIAN_COPYRIGHT \"${PROJECT_SOURCE_DIR}/packaging/debian/copyright\")
set(HOPSCOTCH_DEBIAN_CHANGELOG \"${CMAKE_BINARY_DIR}/debian/changelog\")
include(\"${PROJECT_SOURCE_DIR}/cmake/debian_layout.cmake\")")

  set(CPACK_GENERATOR DEB)
  # Stripped programs in the package. With debug information, cpack's DEB
  # generator strips them itself and puts what it took, as Debian's own
  # packages do, into hopscotch-dbgsym (a .ddeb beside the .deb) under
  # /usr/lib/debug/.build-id/, where addr2line and gdb find it by the
  # program's build ID; it needs them unstripped for that.
  if(HOPSCOTCH_DEBUG_INFO)
    set(CPACK_STRIP_FILES OFF)
    set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
  else()
    set(CPACK_STRIP_FILES ON)
  endif()
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  if(CMAKE_CROSSCOMPILING)
    # A Linux cross build (e.g. arm64) links the program statically: there
    # are no shared libraries to depend on, and the package is for the
    # target's architecture, not this machine's.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^riscv64$")
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE riscv64)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^s390x$")
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE s390x)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^i.86$")
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
    endif()
  else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HOPSCOTCH_PACKAGE_MAINTAINER}")
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_options.cmake)
endif()

include(CPack)
