// GLFW brings the system's GL declarations on every platform without the OS headers.
#include <GLFW/glfw3.h>

#include <cstdint>
#include <unordered_map>

#include "art/thumbs.h"

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif
#ifndef GL_COMPRESSED_RGB_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGB_S3TC_DXT1_EXT 0x83F0
#endif

namespace vd::art {

namespace {

// The GL texture name travels inside the toolkit's id as a plain number; it is cast back here and
// never dereferenced.
GLuint gl_name(ImTextureID id) {
    return static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(id));
}

// OpenGL 1.3's calls for compressed textures, which not every platform's GL library exports.
using CompressedImage = void (*)(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*);
using CompressedSubImage = void (*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLsizei,
                                    const void*);

// An id is either handed out, with its shape in `kept_`, or spare, in `spares_`; upload moves it
// one way and release the other. Creating, uploading and deleting all need the window's GL context
// current.
class GlTextureUploader final : public TextureUploader {
  public:
    // The context must already be current, since GLFW looks extensions up in it. Without the
    // extension both pointers stay null and takes_blocks() says no.
    GlTextureUploader() {
        if (!glfwExtensionSupported("GL_EXT_texture_compression_s3tc")) return;
        compressed_image_ = reinterpret_cast<CompressedImage>(glfwGetProcAddress("glCompressedTexImage2D"));
        compressed_sub_image_ =
            reinterpret_cast<CompressedSubImage>(glfwGetProcAddress("glCompressedTexSubImage2D"));
    }
    // Deletes only the spares, so textures still handed out have to be released first.
    ~GlTextureUploader() override { let_go_of_spares(); }

    bool takes_blocks() const override { return compressed_image_ && compressed_sub_image_; }

    void let_go_of_spares() override {
        for (const ImTextureID id : spares_.take_all())
            delete_texture(id);
    }

    std::optional<ImTextureID> upload(const TexturePixels& pixels, std::string_view) override {
        const bool blocks = pixels.layout == PixelLayout::Blocks;
        if (blocks && !takes_blocks()) return std::nullopt;
        // The caller's binding is put back at the end, so drawing code around this call does not
        // find its texture swapped.
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        const auto width = static_cast<GLsizei>(pixels.width);
        const auto height = static_cast<GLsizei>(pixels.height);
        const auto size = static_cast<GLsizei>(pixels.bytes.size());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        GLuint texture = 0;
        // take() removes the spare, so it cannot be handed out twice. Its size and layout match
        // exactly, so the sub-image calls overwrite the whole picture without new storage, and its
        // filters and clamping are still set from when it was made below.
        if (const auto spare = spares_.take(pixels.width, pixels.height, pixels.layout)) {
            texture = gl_name(*spare);
            glBindTexture(GL_TEXTURE_2D, texture);
            if (blocks) {
                compressed_sub_image_(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_COMPRESSED_RGB_S3TC_DXT1_EXT,
                                      size, pixels.bytes.data());
            } else {
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                                pixels.bytes.data());
            }
        } else {
            glGenTextures(1, &texture);
            if (texture == 0) return std::nullopt;
            glBindTexture(GL_TEXTURE_2D, texture);
            // GL's default minifying filter reads mipmaps; only level 0 is filled, so without this
            // the texture would be incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            if (blocks) {
                compressed_image_(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, width, height, 0, size,
                                  pixels.bytes.data());
            } else {
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             pixels.bytes.data());
            }
        }
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        const auto id = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture));
        // A texture whose upload failed is deleted rather than kept as a spare. One that came from
        // the spares has already left both `spares_` and `kept_`, so no stale entry remains.
        if (glGetError() != GL_NO_ERROR) {
            delete_texture(id);
            return std::nullopt;
        }
        kept_[id] = {pixels.width, pixels.height, pixels.layout};
        return id;
    }

    void release(ImTextureID id) override {
        const auto kept = kept_.find(id);
        if (kept == kept_.end()) return delete_texture(id);
        // These names refer into the map entry, which is why it is erased only after the loop.
        const auto& [width, height, layout] = kept->second;
        // keep() may hand back `id` itself: 1280 x 640 pixels of four bytes are 3,276,800 bytes,
        // past the bound of 1,572,864.
        for (const ImTextureID past : spares_.keep(id, width, height, layout))
            delete_texture(past);
        kept_.erase(kept);
    }

  private:
    void delete_texture(ImTextureID id) {
        const GLuint texture = gl_name(id);
        glDeleteTextures(1, &texture);
    }

    struct Shape {
        std::uint32_t width;
        std::uint32_t height;
        PixelLayout layout;
    };
    std::unordered_map<ImTextureID, Shape> kept_;  // the textures handed out
    CompressedImage compressed_image_ = nullptr;
    CompressedSubImage compressed_sub_image_ = nullptr;
    SpareTextures spares_{k_spare_texture_bytes};
};

}  // namespace

std::unique_ptr<TextureUploader> gl_texture_uploader() {
    return std::make_unique<GlTextureUploader>();
}

}  // namespace vd::art
