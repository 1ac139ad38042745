# The web view's SDK, restored from NuGet by scripts/install-deps.sh into
# build/nuget at the version windows/webview2-sdk.csproj pins.
file(STRINGS ${PROJECT_SOURCE_DIR}/windows/webview2-sdk.csproj sdk_line REGEX "Microsoft.Web.WebView2\" Version=")
string(REGEX REPLACE ".*Version=\"([^\"]+)\".*" "\\1" webview_sdk_version "${sdk_line}")
set(ORVELA_WEBVIEW_SDK ${PROJECT_SOURCE_DIR}/build/nuget/microsoft.web.webview2/${webview_sdk_version}/build/native
    CACHE PATH "The web view SDK's build/native folder")
if(NOT EXISTS ${ORVELA_WEBVIEW_SDK}/include/WebView2.h)
  message(FATAL_ERROR "The web view SDK ${webview_sdk_version} is not in ${ORVELA_WEBVIEW_SDK}: "
                      "run scripts/install-deps.sh")
endif()
# The loader DLL ships beside the executable; the program loads it itself.
set(ORVELA_WEBVIEW_LOADER ${ORVELA_WEBVIEW_SDK}/x64/WebView2Loader.dll CACHE INTERNAL "")
# The runtime version the SDK targets, which its options header defines for
# the environment's options; that header needs WRL, which MinGW lacks.
file(STRINGS ${ORVELA_WEBVIEW_SDK}/include/WebView2EnvironmentOptions.h sdk_target_line
     REGEX "#define CORE_WEBVIEW_TARGET_PRODUCT_VERSION ")
string(REGEX REPLACE ".*L\"([0-9.]+)\".*" "\\1" webview_sdk_target_version "${sdk_target_line}")
if(NOT webview_sdk_target_version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "No target runtime version in the web view SDK's WebView2EnvironmentOptions.h")
endif()
set(ORVELA_WEBVIEW_TARGET_VERSION ${webview_sdk_target_version} CACHE INTERNAL "")
