#include "main/curl/curl.api.hpp"

#include <dlfcn.h>

namespace orvela {
namespace {

template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

} // namespace

std::optional<CurlApi> load_curl() {
    // The soname of libcurl's current ABI; never closed (see the header).
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) return std::nullopt;
    CurlApi api{};
    bool complete = resolve(library, "curl_global_init", api.global_init) &&
                    resolve(library, "curl_easy_init", api.easy_init) &&
                    resolve(library, "curl_easy_setopt", api.easy_setopt) &&
                    resolve(library, "curl_easy_perform", api.easy_perform) &&
                    resolve(library, "curl_easy_cleanup", api.easy_cleanup) &&
                    resolve(library, "curl_easy_strerror", api.easy_strerror) &&
                    resolve(library, "curl_slist_append", api.slist_append) &&
                    resolve(library, "curl_slist_free_all", api.slist_free_all);
    if (!complete) return std::nullopt;
    return api;
}

} // namespace orvela
