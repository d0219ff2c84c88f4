/*
 * Turns picture paths into textures the GUI can draw without waiting for the disk. texture_for
 * answers from a slot table and queues a request when a picture has no slot; workers take the
 * newest request, read, decode and shrink it, and send the pixels back. Once per frame
 * take_thumbnails advances the frame number, drops unwanted requests, uploads answers within a
 * byte budget and lets go of textures drawn longest ago. Slots, residents and byte counts belong
 * to the GUI thread; the locked queue, the answer channel and the atomic block flag connect it to
 * the workers.
 */
#include "art/thumbs.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "art/thumbs_key.h"
#include "base/thread.h"
#include "kit/colour.h"
#include "kit/theme.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::art {

namespace {

// The size's digit keeps the small and the full picture of one path in separate slots. It is a
// single character, so the enum's values must stay within 0 to 9.
std::string slot_key(std::string_view path, ThumbSize size) {
    std::string key = picture_key(path);
    key += static_cast<char>('0' + static_cast<int>(size));
    return key;
}

// The cache file of a small picture of `path`: none when its modification time is unknown or before 1970.
std::optional<std::string> cache_file_for(std::string_view path, std::string_view cache_folder) {
    if (cache_folder.empty()) return std::nullopt;
    const auto info = platform::file_info(path);
    // The sign is checked before the cast below, since a negative time would become a huge
    // unsigned number. A time of 1'999'999'999 ns counts as second 1.
    if (!info || info->modified_ns < 0) return std::nullopt;
    const auto seconds = static_cast<std::uint64_t>(info->modified_ns / 1'000'000'000);
    return platform::join(cache_folder, thumb_file_name(path, seconds));
}

// Written beside its final name and renamed in, so a crash never leaves half a PNG under a cache name.
void keep_in_cache(const Picture& picture, std::string_view cache_folder, const std::string& file,
                   int worker) {
    const auto png = encode_png(picture);
    if (!png) return;
    (void)platform::create_folders(cache_folder);
    const std::string beside = file + ".part" + std::to_string(worker);
    if (!platform::write_file(beside, *png) || !platform::rename_replacing(beside, file)) {
        (void)platform::remove_file(beside);
    }
}

}  // namespace

std::string_view thumb_size_name(ThumbSize size) {
    return size == ThumbSize::Thumb ? "Thumb" : "Full";
}

std::uint32_t thumb_size_limit(ThumbSize size) {
    return size == ThumbSize::Thumb ? k_thumb_side : k_full_side;
}

// ---- the queue ----

void RequestQueue::push_newest(ThumbnailRequest request) {
    {
        std::lock_guard lock(mutex_);
        requests_.push_front(std::move(request));
    }
    arrived_.notify_one();
}

std::optional<ThumbnailRequest> RequestQueue::take_newest() {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [&] { return closed_ || !requests_.empty(); });
    // Closing wins over waiting requests: what is still queued is left undone, so shutdown does
    // not wait for it.
    if (closed_) return std::nullopt;
    ThumbnailRequest request = std::move(requests_.front());
    requests_.pop_front();
    return request;
}

std::vector<ThumbnailRequest> RequestQueue::drop_unwanted(
    const std::function<bool(const ThumbnailRequest&)>& wanted) {
    std::vector<ThumbnailRequest> dropped;
    std::lock_guard lock(mutex_);
    // `wanted` runs with the mutex held, so it must not call back into this queue. A request it
    // rejects is moved out whole before its emptied entry is erased.
    std::erase_if(requests_, [&](ThumbnailRequest& request) {
        if (wanted(request)) return false;
        dropped.push_back(std::move(request));
        return true;
    });
    return dropped;
}

std::optional<ThumbnailRequest> RequestQueue::take_newest_within(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // An empty result means either that the time ran out or that the queue closed; the caller
    // tells them apart with is_closed.
    if (!arrived_.wait_for(lock, wait, [&] { return closed_ || !requests_.empty(); }) || closed_) {
        return std::nullopt;
    }
    ThumbnailRequest request = std::move(requests_.front());
    requests_.pop_front();
    return request;
}

bool RequestQueue::is_closed() {
    std::lock_guard lock(mutex_);
    return closed_;
}

void RequestQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    // All waiting workers have to wake, not one, or the rest would sleep on and never be joined.
    arrived_.notify_all();
}

std::size_t RequestQueue::size() {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

// ---- the workers ----

std::optional<Picture> picture_for(const ThumbnailRequest& request, std::string_view cache_folder,
                                   int worker) {
    const std::uint32_t limit = thumb_size_limit(request.size);
    // Leaving the name empty for full pictures switches off both the cache read and the cache
    // write below.
    const auto cache_file =
        request.size == ThumbSize::Thumb ? cache_file_for(request.path, cache_folder) : std::nullopt;
    if (cache_file) {
        if (const auto bytes = platform::read_file(*cache_file)) {
            if (auto cached = decode_picture(*bytes, limit)) return fit_picture(std::move(*cached), limit);
        }
    }
    const auto bytes = platform::read_file(request.path);
    if (!bytes) return std::nullopt;
    auto picture = decode_picture(*bytes, limit);
    if (!picture) return std::nullopt;
    Picture fitted = fit_picture(std::move(*picture), limit);
    if (cache_file) keep_in_cache(fitted, cache_folder, *cache_file, worker);
    return fitted;
}

void make_thumbnails(Sender<ThumbnailAnswer> answers, std::shared_ptr<RequestQueue> queue,
                     WorkerSetup setup) {
    // Set after an answer is sent and cleared after give_back, so memory is given back once per
    // burst of work. While it is set, the worker waits at most `rest` for the next request; once
    // cleared, it sleeps in take_newest without a limit.
    bool made_since_given_back = false;
    while (true) {
        std::optional<ThumbnailRequest> request;
        if (made_since_given_back && setup.give_back) {
            request = queue->take_newest_within(setup.rest);
            if (!request && !queue->is_closed()) {
                // Here rather than on the GUI thread: it takes a moment when there is much to give back.
                setup.give_back();
                made_since_given_back = false;
                continue;
            }
        } else {
            request = queue->take_newest();
        }
        if (!request) return;
        // The answer starts without pixels and is sent that way when the picture cannot be made:
        // the GUI needs it to mark the slot as failed.
        ThumbnailAnswer answer{request->path, request->size, std::nullopt};
        try {
            if (auto picture = picture_for(*request, setup.cache_folder, setup.index)) {
                // Only small pictures: a large one is looked at closely, in its exact colours.
                const bool blocks = request->size == ThumbSize::Thumb && setup.blocks &&
                                    setup.blocks->load(std::memory_order_relaxed);
                answer.pixels = texture_pixels(std::move(*picture), blocks);
            }
        } catch (const std::exception&) {
            // Out of memory on one picture: it shows its placeholder and the worker goes on.
            answer.pixels.reset();
        }
        // A refused send ends the worker. The repaint comes after the send, so that the frame it
        // asks for can find the answer in the channel.
        if (!answers.send(std::move(answer))) return;
        if (setup.repaint) setup.repaint();
        made_since_given_back = true;
    }
}

// ---- texture pixels ----

std::size_t texture_bytes(std::uint32_t width, std::uint32_t height, PixelLayout layout) {
    // Widened before multiplying, so the product of two 32-bit sides is not cut to 32 bits.
    return layout == PixelLayout::Blocks ? blocks_size(width, height) : std::size_t{width} * height * 4;
}

TexturePixels texture_pixels(Picture picture, bool blocks) {
    if (blocks && is_opaque(picture))
        return {picture.width, picture.height, PixelLayout::Blocks, pack_blocks(picture)};
    return {picture.width, picture.height, PixelLayout::Rgba, std::move(picture.rgba)};
}

// ---- spare textures ----

std::optional<ImTextureID> SpareTextures::take(std::uint32_t width, std::uint32_t height,
                                               PixelLayout layout) {
    const auto same = std::find_if(spares_.rbegin(), spares_.rend(), [&](const Spare& s) {
        return s.width == width && s.height == height && s.layout == layout;
    });
    if (same == spares_.rend()) return std::nullopt;
    const ImTextureID id = same->id;
    bytes_ -= texture_bytes(width, height, layout);
    // A reverse iterator's base lies one past its element, so the next one's base is the matched
    // element itself.
    spares_.erase(std::next(same).base());
    return id;
}

std::vector<ImTextureID> SpareTextures::keep(ImTextureID texture, std::uint32_t width, std::uint32_t height,
                                             PixelLayout layout) {
    spares_.push_back({texture, width, height, layout});
    bytes_ += texture_bytes(width, height, layout);
    std::vector<ImTextureID> past;
    std::size_t oldest = 0;
    // The oldest go first until the rest fits: with a bound of 100, spares of 60 and 30 and a new
    // one of 40, the sum of 130 loses the 60 and stops at 70. A texture larger than the bound by
    // itself is returned at once. The returned ids are no longer tracked here, so the caller must
    // deal with them.
    while (bytes_ > bound_bytes_) {
        const Spare& spare = spares_[oldest++];
        bytes_ -= texture_bytes(spare.width, spare.height, spare.layout);
        past.push_back(spare.id);
    }
    spares_.erase(spares_.begin(), spares_.begin() + static_cast<std::ptrdiff_t>(oldest));
    return past;
}

std::vector<ImTextureID> SpareTextures::take_all() {
    std::vector<ImTextureID> all;
    for (const Spare& spare : spares_)
        all.push_back(spare.id);
    spares_.clear();
    bytes_ = 0;
    return all;
}

// ---- the cache on the GUI thread ----

TextureCache::TextureCache(TextureCacheSetup setup)
    : margin_bytes_(setup.margin_bytes), repaint_(setup.repaint) {
    auto [sender, receiver] = channel<ThumbnailAnswer>();
    answers_ = std::move(receiver);
    for (int i = 0; i < setup.workers; ++i) {
        WorkerSetup worker;
        worker.cache_folder = setup.cache_folder;
        worker.repaint = setup.repaint;
        worker.index = i;
        worker.blocks = blocks_;
        // One worker is enough to give the memory back, for all of them and the GUI.
        if (i == 0) worker.give_back = platform::give_back_free_memory;
        auto thread =
            start_named_thread("read-pictures-" + std::to_string(i),
                               [answers = sender, queue = queue_, worker = std::move(worker)]() mutable {
                                   make_thumbnails(std::move(answers), std::move(queue), std::move(worker));
                               });
        if (thread) workers_.push_back(std::move(*thread));
    }
}

TextureCache::~TextureCache() {
    // Without this, a worker asleep in take_newest would never wake and the join would hang.
    queue_->close();
    // The jthreads join here: each finishes at most the picture it is working on.
}

std::optional<Texture> TextureCache::texture_for(std::string_view path, ThumbSize size) {
    // Inserting the slot and queueing go together, so a picture already pending is not queued
    // twice. A failed one also keeps its slot and gives nothing, without another try.
    auto [slot, added] = slots_.try_emplace(slot_key(path, size), Pending{frame_});
    if (added) {
        queue_->push_newest({std::string(path), size});
        return std::nullopt;
    }
    if (auto* pending = std::get_if<Pending>(&slot->second)) pending->asked = frame_;
    if (auto* resident = std::get_if<Residents::iterator>(&slot->second)) {
        (*resident)->drawn = frame_;
        // splice moves the node without invalidating iterators, so the one stored in the slot
        // stays good, and the list stays ordered by last use.
        residents_.splice(residents_.begin(), residents_, *resident);
        return (*resident)->texture;
    }
    return std::nullopt;
}

void TextureCache::forget_unwanted_requests() {
    if (queue_->size() == 0) return;
    const auto dropped = queue_->drop_unwanted([this](const ThumbnailRequest& request) {
        const auto slot = slots_.find(slot_key(request.path, request.size));
        if (slot == slots_.end()) return false;
        const auto* pending = std::get_if<Pending>(&slot->second);
        return pending && still_wanted(*pending);
    });
    for (const ThumbnailRequest& request : dropped) {
        const auto slot = slots_.find(slot_key(request.path, request.size));
        // The slot goes with the dropped request; left pending, it would wait for an answer that
        // never comes, and texture_for would not ask again.
        if (slot != slots_.end() && std::holds_alternative<Pending>(slot->second)) slots_.erase(slot);
    }
}

std::size_t TextureCache::take_answer(ThumbnailAnswer answer, TextureUploader& uploader) {
    const std::string key = slot_key(answer.path, answer.size);
    const auto slot = slots_.find(key);
    // Only pending pictures are answered; one no longer asked for is forgotten, to be asked again.
    if (slot == slots_.end() || !std::holds_alternative<Pending>(slot->second)) return 0;
    if (!still_wanted(std::get<Pending>(slot->second))) {
        slots_.erase(slot);
        return 0;
    }
    if (!answer.pixels) {
        slot->second = Failed{};
        return 0;
    }
    const std::string name = answer.path + "@" + std::string(thumb_size_name(answer.size));
    const auto id = uploader.upload(*answer.pixels, name);
    if (!id) {
        slot->second = Failed{};
        return 0;
    }
    const TexturePixels& pixels = *answer.pixels;
    const std::size_t bytes = pixels.bytes.size();
    residents_.push_front({key, Texture{*id, pixels.width, pixels.height}, bytes, frame_});
    slot->second = residents_.begin();
    resident_bytes_ += bytes;
    return bytes;
}

void TextureCache::keep_to_margin(TextureUploader& uploader) {
    // What was drawn in the last frame is on screen and stays: the front of the list.
    std::size_t on_screen = 0;
    // frame_ has already moved on: a picture drawn in frame 7 is checked when frame_ is 8, and 7 +
    // 1 >= 8 keeps it, while one drawn in frame 6 may go.
    for (auto r = residents_.begin(); r != residents_.end() && r->drawn + 1 >= frame_; ++r)
        on_screen += r->bytes;
    // The margin comes on top of what is on screen. An empty list has zero bytes, so the first
    // test fails before back() is reached.
    while (resident_bytes_ > on_screen + margin_bytes_ && residents_.back().drawn + 1 < frame_)
        let_go_of_least_recently_drawn(uploader);
}

void TextureCache::let_go_of_least_recently_drawn(TextureUploader& uploader) {
    const Resident& old = residents_.back();
    uploader.release(old.texture.id);
    resident_bytes_ -= old.bytes;
    // Without its slot the picture can be asked for afresh. `old` refers into the list, so the
    // node itself is removed last.
    slots_.erase(old.key);
    residents_.pop_back();
}

void TextureCache::keep_only_what_is_on_screen(TextureUploader& uploader) {
    // Between frames, the last one's pictures are those drawn in frame `frame_`.
    while (!residents_.empty() && residents_.back().drawn < frame_)
        let_go_of_least_recently_drawn(uploader);
    uploader.let_go_of_spares();
}

int TextureCache::take_thumbnails(TextureUploader& uploader) {
    // The frame number moves first, because the steps below judge age against it.
    ++frame_;
    blocks_->store(uploader.takes_blocks(), std::memory_order_relaxed);
    forget_unwanted_requests();
    int taken = 0;
    std::size_t uploaded = 0;
    while (uploaded < k_upload_bytes_per_frame) {
        std::optional<ThumbnailAnswer> answer = std::exchange(held_, std::nullopt);
        if (!answer) {
            auto received = answers_.try_receive();
            if (!received) break;
            answer = std::move(*received);
        }
        const std::size_t bytes = answer->pixels ? answer->pixels->bytes.size() : 0;
        // The first upload of a frame goes through whatever its size, so a picture bigger than the
        // budget cannot block the rest. After that the budget holds: if it were 100, with 60
        // uploaded and 50 next, the 50 would be held and go first in the next frame.
        if (uploaded > 0 && uploaded + bytes > k_upload_bytes_per_frame) {
            held_ = std::move(answer);
            break;
        }
        ++taken;
        uploaded += take_answer(std::move(*answer), uploader);
        if (repaint_) repaint_();
    }
    // No worker will announce a held answer again, so the next frame is asked for here.
    if (held_ && repaint_) repaint_();
    keep_to_margin(uploader);
    return taken;
}

void TextureCache::release_all(TextureUploader& uploader) {
    for (const Resident& resident : residents_)
        uploader.release(resident.texture.id);
    residents_.clear();
    resident_bytes_ = 0;
    // Marked failed rather than erased: texture_for then hands out no released id and queues
    // nothing new for these pictures, and take_answer turns away their late answers.
    for (auto& [key, slot] : slots_)
        slot = Failed{};
}

// ---- drawing ----

ImVec4 cover_uv(float tex_w, float tex_h, float rect_w, float rect_h) {
    if (tex_w <= 0 || tex_h <= 0 || rect_w <= 0 || rect_h <= 0) return {0, 0, 1, 1};
    const float a = tex_w / tex_h;
    const float r = rect_w / rect_h;
    // Trims the axis on which the picture is too long. A 200 x 100 texture in a square has a = 2
    // and r = 1, so span_u is 0.5 and u runs from 0.25 to 0.75 at full height.
    const float span_u = a > r ? std::min(1.0f, r / a) : 1.0f;
    const float span_v = a > r ? 1.0f : std::min(1.0f, a / r);
    return {0.5f - span_u / 2, 0.5f - span_v / 2, 0.5f + span_u / 2, 0.5f + span_v / 2};
}

void paint_cover(ImDrawList& painter, const Texture& texture, ImVec2 min, ImVec2 max, ImU32 tint,
                 float rounding) {
    const ImVec4 uv = cover_uv(static_cast<float>(texture.width), static_cast<float>(texture.height),
                               max.x - min.x, max.y - min.y);
    if (rounding > 0) {
        painter.AddImageRounded(texture.id, min, max, {uv.x, uv.y}, {uv.z, uv.w}, tint, rounding);
    } else {
        painter.AddImage(texture.id, min, max, {uv.x, uv.y}, {uv.z, uv.w}, tint);
    }
}

ImU32 picture_tint(float opacity) {
    // The same value in all four channels fades colour and alpha together; an opacity of 0.5 gives
    // 127.5, rounded to 128.
    const auto g = static_cast<std::uint8_t>(std::clamp(std::lround(255.0f * opacity), 0L, 255L));
    return kit::straight_rgba32(kit::Colour{g, g, g, g});
}

std::uint8_t thumbnail_tint(float opacity, bool dimmed) {
    const float g = opacity * (dimmed ? 0.7f : 1.0f) * 255.0f + 0.5f;
    // Written as a negation so that NaN gives 0 as well. The cap below comes before the cast,
    // since a float of 256 or more does not fit a byte.
    if (!(g > 0)) return 0;
    return static_cast<std::uint8_t>(std::min(g, 255.0f));
}

void draw_thumbnail(TextureCache& cache, ImDrawList& painter, ImVec2 min, ImVec2 max, std::string_view path,
                    float opacity, bool dimmed) {
    painter.PushClipRect(min, max, true);
    const float radius = kit::corner_radius(5, 8);
    painter.AddRectFilled(min, max, kit::straight_rgba32(kit::theme_colour(kit::Slot::background)), radius);
    if (const auto texture = cache.texture_for(path, ThumbSize::Thumb)) {
        const std::uint8_t g = thumbnail_tint(opacity, dimmed);
        paint_cover(painter, *texture, min, max, kit::straight_rgba32(kit::Colour{g, g, g, g}));
    }
    painter.PopClipRect();
}

}  // namespace vd::art
