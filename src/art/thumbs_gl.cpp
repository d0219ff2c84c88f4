// GLFW brings the system's GL declarations on every platform without the OS headers.
#include <GLFW/glfw3.h>

#include <cstdint>

#include "art/thumbs.h"

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace vd::art {

namespace {

class GlTextureUploader final : public TextureUploader {
  public:
    std::optional<ImTextureID> upload(const Picture& picture, std::string_view) override {
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        if (texture == 0) return std::nullopt;
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(picture.width),
                     static_cast<GLsizei>(picture.height), 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        if (glGetError() != GL_NO_ERROR) {
            glDeleteTextures(1, &texture);
            return std::nullopt;
        }
        return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture));
    }

    void release(ImTextureID id) override {
        const auto texture = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(id));
        glDeleteTextures(1, &texture);
    }
};

}  // namespace

std::unique_ptr<TextureUploader> gl_texture_uploader() {
    return std::make_unique<GlTextureUploader>();
}

}  // namespace vd::art
