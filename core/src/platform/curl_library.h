#pragma once

// The HTTP transport's functions. On Linux the system's libcurl is loaded when the first HTTP client is
// built, not when the program starts: it brings two dozen libraries of its own (TLS, Kerberos, LDAP,
// IDN...), which would otherwise be mapped before the window could open. On Windows it is linked in.

#include <curl/curl.h>

#include "base/result.h"

namespace vd::platform {

struct CurlCalls {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_reset) easy_reset;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_strerror) multi_strerror;
    decltype(&curl_multi_cleanup) multi_cleanup;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
};

// Loaded once, on the first call, and kept for the rest of the run.
Result<const CurlCalls*> curl_calls();

}  // namespace vd::platform
