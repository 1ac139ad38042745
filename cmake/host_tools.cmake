# The generators run during the build, so a cross build makes them for the
# build machine: this source tree configured again with the host's compiler,
# the generators only (ORVELA_TOOLS_ONLY), under host-tools/ in this build.
include(ExternalProject)
set(host_tools_dir ${PROJECT_BINARY_DIR}/host-tools)
set(host_tools gen_records resolve_permissions embed_icon embed_text pack_assets)
set(host_tool_files)
foreach(tool IN LISTS host_tools)
  list(APPEND host_tool_files ${host_tools_dir}/tools/${tool})
endforeach()
ExternalProject_Add(host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${host_tools_dir}
  CMAKE_ARGS -DORVELA_TOOLS_ONLY=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
             -DORVELA_WARNINGS_AS_ERRORS=${ORVELA_WARNINGS_AS_ERRORS}
  CMAKE_CACHE_ARGS -DCMAKE_TOOLCHAIN_FILE:FILEPATH=
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_tools_dir} --target ${host_tools}
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${host_tool_files}
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)
# The same names as in a native build, so the build rules stay one.
foreach(tool IN LISTS host_tools)
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${host_tools_dir}/tools/${tool})
  add_dependencies(${tool} host_tools)
endforeach()
