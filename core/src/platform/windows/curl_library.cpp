/*
 * Hands out libcurl's functions as a table bound at link time, so this lookup has no failing path.
 */
#include "platform/curl_library.h"

namespace vd::platform {

Result<const CurlCalls*> curl_calls() {
    // Filled by position: the order must match CurlCalls. Being static, it outlives every caller's
    // pointer.
    static const CurlCalls linked{
        curl_global_init,      curl_easy_init,           curl_easy_reset,    curl_easy_setopt,
        curl_easy_getinfo,     curl_easy_strerror,       curl_easy_cleanup,  curl_multi_init,
        curl_multi_add_handle, curl_multi_remove_handle, curl_multi_perform, curl_multi_poll,
        curl_multi_info_read,  curl_multi_strerror,      curl_multi_cleanup, curl_slist_append,
        curl_slist_free_all,
    };
    return &linked;
}

}  // namespace vd::platform
