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
