#pragma once

// The Browse buttons' dialog: the system's own dialog for one file or one folder, shown on a thread of
// its own ("choose") while the window keeps drawing. The answer comes back once over a channel.

#include <optional>
#include <string>
#include <string_view>

#include "base/channel.h"
#include "base/result.h"
#include "platform/platform.h"

namespace vd::instance {

using platform::FileDialogKind;

inline constexpr std::string_view k_choose_companion_title = "Choose a program to start with the game";
inline constexpr std::string_view k_choose_program_title = "Choose a program";
inline constexpr std::string_view k_choose_folder_title = "Choose a folder";

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::File;
    std::string title;
};

// The chosen path, none when the user cancelled, or a text to show when no dialog could be shown at all
// (on Linux: no dialog program installed).
using FileDialogAnswer = Result<std::optional<std::string>>;

// Starts the "choose" thread, counted among the program's workers (waited for as the program ends). None
// when it cannot be started. The thread uses `os` until it sends its answer, so `os` must outlive the
// answer (the real one lives as long as the program).
std::optional<Receiver<FileDialogAnswer>> start_file_dialog(platform::Os& os, FileDialogKind kind,
                                                            std::string_view title);

// The body of the "choose" thread: shows the dialog, sends the one answer (nobody listening is fine).
void pick_file(platform::Os& os, const FileDialogRequest& request, const Sender<FileDialogAnswer>& answer);

// One Browse button: at most one dialog open for it at a time.
class BrowseSlot {
  public:
    enum class Outcome { Waiting, Chosen, Cancelled, Failed, Nothing };
    struct Polled {
        Outcome outcome = Outcome::Nothing;
        std::string text;  // the path when Chosen, the notice when Failed
    };

    // "Choosing…" on the button while true.
    bool choosing() const { return pending_.has_value(); }
    // Opens the dialog unless one is open already; false when nothing was started.
    bool press(platform::Os& os, FileDialogKind kind, std::string_view title);
    // Each frame while choosing, without waiting. Waiting: ask for another frame 0.2 s later (the dialog
    // thread asks for none). Chosen: put `text` into the field. Failed: show `text`. The slot is free
    // again after anything but Waiting.
    Polled poll();
    // The open dialog's answer is thrown away when it comes (Nothing), as the field was filled another way
    // meanwhile. The slot stays choosing until the dialog closes: one dialog at a time still, and its
    // thread is done with the machine once the slot is free.
    void drop_answer() { dropped_ = pending_.has_value(); }

  private:
    std::optional<Receiver<FileDialogAnswer>> pending_;
    bool dropped_ = false;
};

}  // namespace vd::instance
