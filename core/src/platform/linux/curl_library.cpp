#include "platform/curl_library.h"

#include <dlfcn.h>

#include <string>

namespace vd::platform {

namespace {

// The soname the OpenSSL build of libcurl 7.x and 8.x carries on every distribution.
constexpr const char* k_library = "libcurl.so.4";

template <typename Function>
bool take(void* library, const char* name, Function& out) {
    out = reinterpret_cast<Function>(::dlsym(library, name));
    return out != nullptr;
}

Result<CurlCalls> load() {
    void* library = ::dlopen(k_library, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // The loader's own words name the library: "libcurl.so.4: cannot open shared object file: ...".
        const char* why = ::dlerror();
        return fail(why ? std::string(why) : std::string(k_library) + ": not found");
    }
    CurlCalls c{};
    const char* missing = nullptr;
    const auto need = [&](const char* name, auto& out) {
        if (!missing && !take(library, name, out)) missing = name;
    };
    need("curl_global_init", c.global_init);
    need("curl_easy_init", c.easy_init);
    need("curl_easy_reset", c.easy_reset);
    need("curl_easy_setopt", c.easy_setopt);
    need("curl_easy_getinfo", c.easy_getinfo);
    need("curl_easy_strerror", c.easy_strerror);
    need("curl_easy_cleanup", c.easy_cleanup);
    need("curl_multi_init", c.multi_init);
    need("curl_multi_add_handle", c.multi_add_handle);
    need("curl_multi_remove_handle", c.multi_remove_handle);
    need("curl_multi_perform", c.multi_perform);
    need("curl_multi_poll", c.multi_poll);
    need("curl_multi_info_read", c.multi_info_read);
    need("curl_multi_strerror", c.multi_strerror);
    need("curl_multi_cleanup", c.multi_cleanup);
    need("curl_slist_append", c.slist_append);
    need("curl_slist_free_all", c.slist_free_all);
    // The library stays loaded for the rest of the run: handles and its global state live in it.
    if (missing) return fail(std::string(k_library) + " has no " + missing + ": it is too old");
    return c;
}

}  // namespace

Result<const CurlCalls*> curl_calls() {
    static const Result<CurlCalls> loaded = load();
    if (!loaded) return std::unexpected(loaded.error());
    return &*loaded;
}

}  // namespace vd::platform
