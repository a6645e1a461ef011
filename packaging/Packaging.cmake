# The Debian package: `cpack -G DEB` in a build directory (scripts/package
# makes a release build for it) packs what `cmake --install` installs, under
# /usr, stripped, with the dependencies dpkg-shlibdeps computes from the
# program's libraries, and the copyright and changelog Debian's policy asks
# for in /usr/share/doc/zelvar/.
include(GNUInstallDirs)
set(ZELVAR_DEB_RELEASE 1)
set(ZELVAR_DEB_VERSION ${PROJECT_VERSION}-${ZELVAR_DEB_RELEASE})

# The Debian documents go only into the package: an install from the source
# tree into /usr/local is no Debian package.
set(ZELVAR_DEB_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/zelvar)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in ${CMAKE_BINARY_DIR}/packaging/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  COMMAND ${GZIP_EXECUTABLE} -9n -c ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
          > ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
  VERBATIM)
add_custom_target(zelvar_deb_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  DESTINATION ${ZELVAR_DEB_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME zelvar)
set(CPACK_PACKAGE_VENDOR "Zelvar developers")
set(CPACK_PACKAGE_CONTACT "Zelvar developers <zelvar@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "try and preview TrueType and OpenType fonts")
set(CPACK_PACKAGE_DESCRIPTION
  "Zelvar previews font files before, or instead of, installing them. Browse
folders for TrueType and OpenType files or pick an installed font family,
and see a sample text of your own in the font, in bold, italic or
underlined type and in sizes from 7 to 96 points, together with any single
character of the font. A previewed font can be installed for the user with
one click, and a sample sheet of the font printed through a print preview.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# One package of the program's files and the Debian documents.
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_DEBIAN_PACKAGE_NAME zelvar)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZELVAR_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zelvar developers <zelvar@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION fonts)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zelvar.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Besides the libraries it links, the program needs Qt's platform plugins to
# open a window and loads the CUPS library with the first print job.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libcups2")
# The file browser opens through xdg-open; Qt's own dialogs speak the
# user's language with Qt's translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
