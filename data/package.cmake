# The Debian package: `cpack -G DEB` in the build folder. It holds what the
# install rules install, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VENDOR "The Morvane developers")
set(CPACK_PACKAGE_CONTACT "The Morvane developers <maintainers@morvane.example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://morvane.example.org/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the static items of tile-based game maps")
set(CPACK_PACKAGE_DESCRIPTION
    "Morvane edits the static items (walls, trees, decorations) of a tile-based\n"
    "online game's map in the statics index and data files the game client\n"
    "keeps on disk: list a block's items and remove what is not wanted, erase\n"
    "whole areas, cut areas out into Sphere server scripts, and save compact,\n"
    "valid files back. The package holds the Qt desktop editor, morvane, and\n"
    "its command-line companion, morvane-cli.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)
# The package lands in the build folder, wherever cpack is run from.
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends on the shared libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The menu's launcher asks xdg-user-dir for the documents folder.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-user-dirs)

include(CPack)
