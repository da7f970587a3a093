# What `cmake --install` puts where, and the Debian package CPack makes of the same
# files (`scripts/package`, or `cpack -G DEB` in the build folder):
#   bin/quennet                                   the program
#   share/applications/quennet.desktop            its desktop entry, opening catalogues
#   share/mime/packages/quennet.xml               the catalogue's file type
#   share/icons/hicolor/scalable/apps/quennet.svg its icon, drawn
#   share/icons/hicolor/256x256/apps/quennet.png  the same made a picture, for
#                                                 desktops that draw no SVG
#   share/doc/quennet/*.md, screens/*.png         the guide and its screenshots
# The files a new catalogue receives are compiled into the program (data/data.qrc),
# so an installed quennet needs nothing from the clone it was built in.
include(GNUInstallDirs)

# Installing copies what the build made and builds nothing itself: build first
# (scripts/package builds the program, then packs it). So packing in a build folder
# whose tests are built does not build the whole tree again.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(desktop ${CMAKE_SOURCE_DIR}/app/desktop)
install(TARGETS quennet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${desktop}/quennet.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop}/quennet-catalogue.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME quennet.xml)
install(FILES ${desktop}/quennet.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${desktop}/quennet.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
file(GLOB guide_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
file(GLOB guide_screens CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/screens/*.png)
# Debian's name for the folder, the package's; CMAKE_INSTALL_DOCDIR would use the
# project's, "Quennet".
set(guide_folder ${CMAKE_INSTALL_DATAROOTDIR}/doc/quennet)
install(FILES ${guide_pages} DESTINATION ${guide_folder})
install(FILES ${guide_screens} DESTINATION ${guide_folder}/screens)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quennet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quennet")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Catalogue and search engine for litigation documents")
set(CPACK_PACKAGE_DESCRIPTION
    "Quennet keeps one record per litigation document, with the manufacturers, keywords and names it concerns, \
and searches them by item type, text, date range and list entries, and by any word with Find Anywhere. \
A catalogue is a folder of SQLite files or a PostgreSQL database shared by a team.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_NAME quennet)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quennet developers <quennet@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared libraries the program links (Qt, SQLite, libpq, libxlsxwriter, minizip)
# are found by dpkg-shlibdeps; Qt's platform plugins, which Qt loads at run time
# to open the window, are not linked and so are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# A server catalogue is backed up with pg_dump (docs/server-store.md).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql-client")
include(CPack)
