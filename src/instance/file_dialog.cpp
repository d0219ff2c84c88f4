/*
 * Shows a dialog on a program worker and brings its one answer back to the thread that draws. A
 * press starts the worker, pick_file blocks there until the dialog closes and sends the answer,
 * and poll picks it up and frees the slot. The slot's own fields have no lock, so press, poll and
 * drop_answer belong on one thread.
 */
#include "instance/file_dialog.h"

#include <utility>

#include "base/thread.h"

namespace vd::instance {

void pick_file(platform::Os& os, const FileDialogRequest& request, const Sender<FileDialogAnswer>& answer) {
    (void)answer.send(os.choose_path(request.kind, request.title));
}

std::optional<Receiver<FileDialogAnswer>> start_file_dialog(platform::Os& os, FileDialogKind kind,
                                                            std::string_view title) {
    auto [sender, receiver] = channel<FileDialogAnswer>();
    // The title is copied into the request because the caller's view may end before the worker
    // reads it; `os` is only referenced.
    auto started = program_workers().start("choose", WorkerDuty::Reads,
                                           [&os, request = FileDialogRequest{kind, std::string(title)},
                                            sender = std::move(sender)] { pick_file(os, request, sender); });
    if (!started) return std::nullopt;
    return std::move(receiver);
}

bool BrowseSlot::press(platform::Os& os, FileDialogKind kind, std::string_view title) {
    if (pending_) return false;
    pending_ = start_file_dialog(os, kind, title);
    return pending_.has_value();
}

BrowseSlot::Polled BrowseSlot::poll() {
    if (!pending_) return {};
    auto message = pending_->try_receive();
    // Only Empty means the dialog is still open. Any other error means no answer will come, which
    // ends as Nothing below.
    if (!message && message.error() == NoMessage::Empty) return {Outcome::Waiting, {}};
    pending_.reset();
    // Cleared together with the slot, or the next dialog's answer would be thrown away too.
    const bool dropped = std::exchange(dropped_, false);
    if (!message || dropped) return {Outcome::Nothing, {}};
    if (!*message) return {Outcome::Failed, message->error().text};
    if (!**message) return {Outcome::Cancelled, {}};
    // Three layers come off: the receive, the Result, and the optional that is empty on cancel.
    return {Outcome::Chosen, ***message};
}

}  // namespace vd::instance
