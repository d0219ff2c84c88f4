#pragma once

// Pictures of content and of the player's files, shrunk on worker threads and handed to the GUI as
// textures. A page asks for (path, size); the first ask queues the picture and the page draws its
// placeholder; four "read-pictures-N" workers decode it, keep a small copy on disk, and send it back
// (a small opaque one packed in blocks where the GPU reads them); each frame uploads at most 768 KiB of
// pixels, so scrolling stays smooth. The textures held are those on screen (drawn in the last frame) and,
// past them, the most recently drawn up to a margin in bytes: the ones drawn least recently go first; one
// asked for again comes back from the small copy on disk. A picture asked for and then scrolled away
// before it came is forgotten unread. A failure stays so for the run.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include <imgui.h>

#include "base/channel.h"
#include "pictures/picture.h"

namespace vd::art {

enum class ThumbSize : std::uint8_t { Thumb, Full };

// "Thumb" / "Full".
std::string_view thumb_size_name(ThumbSize size);
// The longest side a picture of this size may have.
std::uint32_t thumb_size_limit(ThumbSize size);

struct ThumbnailRequest {
    std::string path;
    ThumbSize size = ThumbSize::Thumb;
};

// How a texture's pixels are laid out: four bytes a pixel, or packed in blocks of 4 x 4 pixels (an opaque
// small picture, when the GPU reads them: an eighth of the memory, the colours a little coarser).
enum class PixelLayout : std::uint8_t { Rgba, Blocks };

struct TexturePixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    PixelLayout layout = PixelLayout::Rgba;
    std::vector<std::uint8_t> bytes;
};

// The bytes a texture of this size and layout holds.
std::size_t texture_bytes(std::uint32_t width, std::uint32_t height, PixelLayout layout);

// `picture` as it goes up: packed in blocks when `blocks` and it is opaque, else as it is.
TexturePixels texture_pixels(Picture picture, bool blocks);

struct ThumbnailAnswer {
    std::string path;
    ThumbSize size = ThumbSize::Thumb;
    std::optional<TexturePixels> pixels;  // none: the file could not be read or is not a picture we take
};

// The requests waiting for a worker, newest first. Shared by the GUI thread (which adds) and the workers
// (which take); every access holds the mutex.
class RequestQueue {
  public:
    void push_newest(ThumbnailRequest request);
    // Waits for a request and takes the newest; nothing once the queue is closed.
    std::optional<ThumbnailRequest> take_newest();
    // The same, waiting at most `wait`: nothing also when none came in time.
    std::optional<ThumbnailRequest> take_newest_within(std::chrono::milliseconds wait);
    bool is_closed();
    // Takes out the waiting requests `wanted` says no to, and gives them.
    std::vector<ThumbnailRequest> drop_unwanted(const std::function<bool(const ThumbnailRequest&)>& wanted);
    void close();
    std::size_t size();

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<ThumbnailRequest> requests_;
    bool closed_ = false;
};

// Turns pictures into the GUI toolkit's textures, on the GUI thread. The window's is OpenGL; tests count.
class TextureUploader {
  public:
    virtual ~TextureUploader() = default;
    // Nothing when the pixels cannot be uploaded. `name` is "<path>@<size>".
    virtual std::optional<ImTextureID> upload(const TexturePixels& pixels, std::string_view name) = 0;
    // Whether pixels packed in blocks can go up.
    virtual bool takes_blocks() const { return false; }
    virtual void release(ImTextureID texture) = 0;
    // Deletes what is kept to be filled again.
    virtual void let_go_of_spares() {}
};

// Textures let go, kept to be filled again with a picture of the same size and layout: a texture made
// anew has its storage allocated anew, and with software OpenGL that storage is in the process's own heap,
// where what a released one leaves is seldom given back to the system. The most recently kept first; the
// oldest go once the bound in bytes is passed.
class SpareTextures {
  public:
    explicit SpareTextures(std::size_t bound_bytes) : bound_bytes_(bound_bytes) {}
    // A kept texture of exactly this size and layout, taken out.
    std::optional<ImTextureID> take(std::uint32_t width, std::uint32_t height, PixelLayout layout);
    // Keeps `texture`; gives those past the bound, to be deleted.
    std::vector<ImTextureID> keep(ImTextureID texture, std::uint32_t width, std::uint32_t height,
                                  PixelLayout layout);
    // Takes out every kept texture.
    std::vector<ImTextureID> take_all();

  private:
    struct Spare {
        ImTextureID id;
        std::uint32_t width;
        std::uint32_t height;
        PixelLayout layout;
    };
    std::vector<Spare> spares_;  // oldest first
    std::size_t bytes_ = 0;
    std::size_t bound_bytes_;
};

// Enough for two frames' uploads: pictures scrolled in are written into the textures of those scrolled out.
inline constexpr std::size_t k_spare_texture_bytes = std::size_t{3} << 19;

// Uploads through OpenGL (linear filtering, clamped edges, no mipmaps), filling a spare texture of the
// same size when there is one; takes blocks where the driver reads S3TC's BC1. Needs the window's GL
// context.
std::unique_ptr<TextureUploader> gl_texture_uploader();

struct Texture {
    ImTextureID id{};
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Past what is on screen, about five dozen previews packed in blocks (eight of four bytes a pixel): a
// row or two of the grid either way, so a short scroll back finds its pictures. Each texture is one copy
// of its pixels (the picture is let go once uploaded); with software OpenGL that copy is the process's own
// memory.
inline constexpr std::size_t k_default_texture_margin = std::size_t{2} << 20;
// The pixels uploaded in one frame (the first picture of a frame goes up whatever its size).
inline constexpr std::size_t k_upload_bytes_per_frame = std::size_t{768} << 10;

struct TextureCacheSetup {
    // launcher-cache/thumbs in the data folder; empty: nothing is kept on disk.
    std::string cache_folder;
    // Asks the window for a frame; called from the workers after each picture they send, and from the
    // intake. Must be safe from any thread and after the window is gone.
    std::function<void()> repaint;
    int workers = 4;
    // The pixels (four bytes each) the textures not drawn in the last frame may take together, besides
    // those that were, which always stay.
    std::size_t margin_bytes = k_default_texture_margin;
};

// What one worker needs besides the queue and its sending end.
struct WorkerSetup {
    std::string cache_folder;
    std::function<void()> repaint;
    int index = 0;
    // Called once no picture was asked for in `rest` after some were made: by then the GUI has let go of
    // the textures scrolled away, and the heaps' free memory can go back to the system. Empty: never.
    std::function<void()> give_back;
    std::chrono::milliseconds rest{2000};
    // Whether the GUI's uploader takes small pictures packed in blocks; set once it is known.
    std::shared_ptr<const std::atomic<bool>> blocks;
};

// The body of a worker: takes the newest request, answers it, asks for a repaint; ends when the queue is
// closed or nobody receives answers any more.
void make_thumbnails(Sender<ThumbnailAnswer> answers, std::shared_ptr<RequestQueue> queue, WorkerSetup setup);

// The picture a worker answers for one request (also the cache's work, for the benchmark).
std::optional<Picture> picture_for(const ThumbnailRequest& request, std::string_view cache_folder,
                                   int worker);

class TextureCache {
  public:
    // Starts the workers ("read-pictures-0" ...); one that cannot start is left out.
    explicit TextureCache(TextureCacheSetup setup);
    // Closes the queue and waits for the workers to finish the picture each may be working on.
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture when it is ready; otherwise nothing, after queueing the picture on the first ask.
    std::optional<Texture> texture_for(std::string_view path, ThumbSize size);

    // The per-frame intake, before anything is drawn: forgets the pictures not asked for since the last
    // frame that are still waiting, turns finished pictures into textures up to the frame's upload budget
    // (failures are remembered), asks for a repaint after each, and lets the least recently drawn
    // textures go while those off screen pass the margin. Gives how many answers were taken.
    int take_thumbnails(TextureUploader& uploader);

    // Pending requests not yet taken by a worker.
    std::size_t queued() { return queue_->size(); }
    // The pixels of the textures held, in bytes.
    std::size_t resident_bytes() const { return resident_bytes_; }
    // Between frames, once the window is at rest: releases the textures not drawn in the last frame, and
    // the uploader's spares; those scrolled back to come again from the small copies on disk.
    void keep_only_what_is_on_screen(TextureUploader& uploader);
    // Releases every texture (before the GL context goes).
    void release_all(TextureUploader& uploader);

  private:
    struct Resident {
        std::string key;
        Texture texture;
        std::size_t bytes = 0;
        std::uint64_t drawn = 0;  // the frame it was last asked for in
    };
    using Residents = std::list<Resident>;  // most recently drawn first
    struct Pending {
        std::uint64_t asked = 0;
    };
    struct Failed {};
    using Slot = std::variant<Pending, Residents::iterator, Failed>;

    void forget_unwanted_requests();
    // Uploads one answer into its slot; gives the bytes uploaded.
    std::size_t take_answer(ThumbnailAnswer answer, TextureUploader& uploader);
    void keep_to_margin(TextureUploader& uploader);
    void let_go_of_least_recently_drawn(TextureUploader& uploader);
    bool still_wanted(const Pending& pending) const { return pending.asked + 1 >= frame_; }

    std::shared_ptr<RequestQueue> queue_ = std::make_shared<RequestQueue>();
    std::shared_ptr<std::atomic<bool>> blocks_ = std::make_shared<std::atomic<bool>>(false);
    Receiver<ThumbnailAnswer> answers_;
    std::unordered_map<std::string, Slot> slots_;
    Residents residents_;
    std::size_t resident_bytes_ = 0;
    std::size_t margin_bytes_;
    std::uint64_t frame_ = 1;
    std::optional<ThumbnailAnswer> held_;  // taken, to be uploaded next frame
    std::function<void()> repaint_;
    std::vector<std::jthread> workers_;
};

// Texture coordinates that cover a rectangle of `rect_w` x `rect_h` with a picture of `tex_w` x `tex_h`,
// cropping it around the centre: {u0, v0, u1, v1}. The whole picture when any side is 0 or less.
ImVec4 cover_uv(float tex_w, float tex_h, float rect_w, float rect_h);

// The picture covering `min`..`max`, cropped equally at both ends of its longer side, tinted, with
// rounded corners when `rounding` is above 0.
void paint_cover(ImDrawList& painter, const Texture& texture, ImVec2 min, ImVec2 max, ImU32 tint,
                 float rounding = 0);

// The tint that draws a picture at `opacity` (0..1): white with every channel at that strength.
ImU32 picture_tint(float opacity);

// The grey level a thumbnail is tinted with: opacity x (0.7 when dimmed) x 255, rounded, 0..255.
std::uint8_t thumbnail_tint(float opacity, bool dimmed);

// A small picture of `path` covering the rectangle, over the theme's background (rounded), for list rows.
void draw_thumbnail(TextureCache& cache, ImDrawList& painter, ImVec2 min, ImVec2 max, std::string_view path,
                    float opacity, bool dimmed);

}  // namespace vd::art
