/*
 * Loads and saves the session plan as JSON text in the data folder, without reporting errors to
 * the caller.
 */
#include "kept/plan.h"

#include "kept/files.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::kept {

SessionPlan load_session_plan(std::string_view data_folder) {
    auto text = read_kept_file(platform::join(data_folder, k_plan_file));
    if (!text) return {};
    auto plan = json::read<SessionPlan>(*text);
    return plan ? *plan : SessionPlan{};
}

void save_session_plan(std::string_view data_folder, const SessionPlan& plan) {
    auto text = json::write(plan);
    // Returning here leaves the file already on disk as it was.
    if (!text) return;
    (void)platform::create_folders(data_folder);
    (void)platform::replace_file(platform::join(data_folder, k_plan_file), *text);
}

}  // namespace vd::kept
