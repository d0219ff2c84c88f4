// GLFW brings the system's GL declarations on every platform without the OS headers.
#include <GLFW/glfw3.h>

#include <cstdint>
#include <unordered_map>

#include "art/thumbs.h"

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace vd::art {

namespace {

GLuint gl_name(ImTextureID id) {
    return static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(id));
}

class GlTextureUploader final : public TextureUploader {
  public:
    ~GlTextureUploader() override { let_go_of_spares(); }

    void let_go_of_spares() override {
        for (const ImTextureID id : spares_.take_all())
            delete_texture(id);
    }

    std::optional<ImTextureID> upload(const Picture& picture, std::string_view) override {
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        const auto width = static_cast<GLsizei>(picture.width);
        const auto height = static_cast<GLsizei>(picture.height);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        GLuint texture = 0;
        if (const auto spare = spares_.take(picture.width, picture.height)) {
            texture = gl_name(*spare);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                            picture.rgba.data());
        } else {
            glGenTextures(1, &texture);
            if (texture == 0) return std::nullopt;
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         picture.rgba.data());
        }
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        const auto id = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture));
        if (glGetError() != GL_NO_ERROR) {
            delete_texture(id);
            return std::nullopt;
        }
        sizes_[id] = {picture.width, picture.height};
        return id;
    }

    void release(ImTextureID id) override {
        const auto size = sizes_.find(id);
        if (size == sizes_.end()) return delete_texture(id);
        for (const ImTextureID past : spares_.keep(id, size->second.width, size->second.height))
            delete_texture(past);
        sizes_.erase(size);
    }

  private:
    void delete_texture(ImTextureID id) {
        const GLuint texture = gl_name(id);
        glDeleteTextures(1, &texture);
    }

    std::unordered_map<ImTextureID, Size> sizes_;  // of the textures handed out
    SpareTextures spares_{k_spare_texture_bytes};
};

}  // namespace

std::unique_ptr<TextureUploader> gl_texture_uploader() {
    return std::make_unique<GlTextureUploader>();
}

}  // namespace vd::art
