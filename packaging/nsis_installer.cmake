# The Windows installer: a per-user setup.exe made by `cpack -G NSIS` from
# packaging/NSIS.template.in. Included from the top-level CMakeLists.txt,
# after the executable target exists, so that `cpack` runs in the build
# tree's root.
file(READ ${PROJECT_SOURCE_DIR}/config/app.json app_json)
string(JSON product_name GET "${app_json}" identity product_name)
string(JSON app_version GET "${app_json}" identity version)
string(JSON app_id GET "${app_json}" identity identifier)

# setup.exe carries the executable's version block: its values come from the
# resource script itself, so that the two cannot drift apart.
set(rc_file ${PROJECT_SOURCE_DIR}/windows/tarvik-orvela2.rc)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${rc_file})
file(READ ${rc_file} rc)
set(version_block)
foreach(kind IN ITEMS File Product)
  string(TOUPPER ${kind} keyword)
  if(NOT rc MATCHES "\n${keyword}VERSION ([0-9]+), ([0-9]+), ([0-9]+), ([0-9]+)\n")
    message(FATAL_ERROR "${rc_file}: no ${keyword}VERSION for the installer")
  endif()
  string(APPEND version_block "VI${kind}Version ${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}.${CMAKE_MATCH_4}\n")
endforeach()
# Language 0 with Unicode text: the string table "000004b0", as in the script.
string(REGEX MATCHALL "VALUE \"[A-Za-z]+\", \"[^\"]*\"" rc_strings "${rc}")
foreach(value IN LISTS rc_strings)
  string(REGEX MATCH "\"([A-Za-z]+)\", \"([^\"]*)\"" _ "${value}")
  string(APPEND version_block "VIAddVersionKey /LANG=0 \"${CMAKE_MATCH_1}\" \"${CMAKE_MATCH_2}\"\n")
  if(CMAKE_MATCH_1 STREQUAL "CompanyName")
    set(publisher "${CMAKE_MATCH_2}")
  endif()
endforeach()
if(NOT publisher)
  message(FATAL_ERROR "${rc_file}: no CompanyName to name the publisher")
endif()

# The page the installer names when the web view runtime is missing: the one
# the executable's own notice links to.
set(dialog_source ${PROJECT_SOURCE_DIR}/src/shell/win32/win32.dialog.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dialog_source})
file(STRINGS ${dialog_source} runtime_page_line REGEX "runtime_download_page\\[\\] = \"")
string(REGEX REPLACE ".*= \"([^\"]+)\".*" "\\1" runtime_page "${runtime_page_line}")
if(NOT runtime_page MATCHES "^https://")
  message(FATAL_ERROR "${dialog_source}: no runtime_download_page to give the installer")
endif()

install(TARGETS tarvik-orvela2 RUNTIME DESTINATION .)
install(FILES ${ORVELA_WEBVIEW_LOADER} DESTINATION .)

set(CPACK_GENERATOR NSIS)
# The template's values go in as written: they hold backslashes and NSIS's $.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CPACK_PACKAGE_NAME tarvik-orvela2)
set(CPACK_PACKAGE_VENDOR "${publisher}")
set(CPACK_PACKAGE_VERSION ${app_version})
set(CPACK_PACKAGE_FILE_NAME setup)
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${product_name})
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${app_id})
set(CPACK_NSIS_INSTALL_ROOT "$LOCALAPPDATA\\Programs")
set(CPACK_NSIS_DISPLAY_NAME ${product_name})
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_ORVELA_PROGRAM tarvik-orvela2${CMAKE_EXECUTABLE_SUFFIX})
set(CPACK_ORVELA_PROFILE_FOLDER ${app_id})
set(CPACK_ORVELA_VERSION_BLOCK "${version_block}")
set(CPACK_ORVELA_RUNTIME_PAGE "${runtime_page}")

include(CPack)
