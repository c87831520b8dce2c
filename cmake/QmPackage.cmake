# The Debian package: cmake --build build/release --target package writes
# quillmarsh_VERSION_ARCH.deb from the install rules (cmake/QmInstall.cmake).
# Its dependencies are found by dpkg-shlibdeps from the programs and
# plug-ins themselves.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmarsh)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Brindlewick)
set(QM_PACKAGE_MAINTAINER "Quillmarsh developers <quillmarsh@brindlewick.com>" CACHE STRING
  "The Debian package's maintainer")
set(CPACK_PACKAGE_CONTACT ${QM_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess program: play against an engine, replay and annotate games")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quillmarsh is a chess program for one player and a chess engine, with a
board drawn for small and large screens. QuillEngine comes with it, and a
bridge drives any UCI engine installed on the machine, such as Stockfish.
.
qmtool, the command-line companion, checks and rewrites PGN files, counts
moves (perft), builds opening books and plays engine matches.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian's UCI engines are what the bridge drives best; none is needed.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "stockfish")
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
include(CPack)
