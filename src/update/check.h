#pragma once

// The "update-look" worker: fetches the manifest once and says what it found.

#include <functional>
#include <string>
#include <string_view>

#include "base/channel.h"
#include "peers/update_manifest.h"

namespace vd::update {

// The manifest's text, or why not.
std::expected<std::string, std::string> fetch_manifest_text(std::string_view address);

// Fetches and reads the manifest at `address`, sends one `Looked`, then calls `repaint`.
void check_for_update(const std::string& address, const Sender<UpdateMessage>& sender,
                      const std::function<void()>& repaint);

}  // namespace vd::update
