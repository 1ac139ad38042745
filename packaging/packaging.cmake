# Installation layout and the Debian package. Included from the top-level
# CMakeLists.txt, after the executable target exists, so that `cpack` runs in
# the build tree's root.
include(GNUInstallDirs)

set(ORVELA_APP_ID com.tarvik.orvela2)

install(TARGETS tarvik-orvela2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${ORVELA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${ORVELA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The theme looks icons up by the desktop entry's Icon name, one folder per size.
foreach(pair IN ITEMS "32x32.png|32x32" "128x128.png|128x128" "128x128@2x.png|256x256")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 file)
  list(GET pair 1 size)
  install(FILES ${PROJECT_SOURCE_DIR}/icons/${file}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
          RENAME ${ORVELA_APP_ID}.png)
endforeach()

set(ORVELA_PACKAGE_CONTACT "Tarvik <support@tarvik.com>" CACHE STRING "Maintainer of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvik-orvela2)
set(CPACK_PACKAGE_VENDOR tarvik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "TarvikOrvela2.0 生成式引擎优化客户端")
set(CPACK_PACKAGE_CONTACT "${ORVELA_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${UPDATE_SITE_ORIGIN}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends is worked out from the libraries the executable links against
# (dpkg-shlibdeps, from dpkg-dev), so it cannot fall behind the link line.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The one library the client loads at run time instead of linking it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85)")
# Debian's triggers refresh the icon cache and the menu: no maintainer scripts.

include(CPack)
