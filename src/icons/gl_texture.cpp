/*
 * Uploads RGBA pixels as OpenGL textures and decides when they are deleted. The icon cache reaches
 * the upload through the create and destroy pair that gl_texture_maker() hands out, while
 * gl_upload_rgba() can also be called directly. A texture retired during a frame waits in one
 * shared list until gl_delete_retired() empties it, and a shared serial tells names of the current
 * context from those of an ended one.
 */
#include "icons/gl_texture.hpp"

#include <vector>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace tarnwick::icons {
namespace {

std::optional<ImTextureID> create(const Image& image, std::string& error) {
    // The width is widened first, so the product is taken in size_t: a 2 x 2 image must hold
    // exactly 16 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        error = "empty picture";
        return std::nullopt;
    }
    auto tex = gl_upload_rgba(image.width, image.height, image.rgba.data(), false, error);
    if (!tex) return std::nullopt;
    // The GL name travels inside the ImTextureID as an integer; destroy() undoes the same casts.
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(*tex));
}

void destroy(ImTextureID id) { gl_delete_texture(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(id))); }

}  // namespace

std::optional<std::uint32_t> gl_upload_rgba(int width, int height, const std::uint8_t* rgba, bool mipmaps,
                                            std::string& error) {
    if (width <= 0 || height <= 0 || !rgba) {
        error = "empty picture";
        return std::nullopt;
    }
    while (glGetError() != GL_NO_ERROR) {
    }  // start from a clean error flag: only this upload's failure counts
    // Kept so that the caller's own 2D binding is back in place afterwards, also when the upload
    // fails.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    if (tex == 0) {
        error = "no texture could be made";
        return std::nullopt;
    }
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    // Read before the old binding is restored, so an error from that call is not taken for a
    // failed upload.
    GLenum failure = glGetError();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    if (failure != GL_NO_ERROR) {
        glDeleteTextures(1, &tex);
        error = "the graphics driver refused the texture";
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(tex);
}

void gl_delete_texture(std::uint32_t texture) {
    GLuint tex = texture;
    glDeleteTextures(1, &tex);
}

namespace {
std::vector<GLuint>& retired() {
    static std::vector<GLuint> ids;
    return ids;
}

std::uint64_t& context_serial() {
    static std::uint64_t serial = 1;
    return serial;
}
}  // namespace

void gl_retire_texture(std::uint32_t texture, std::uint64_t context) {
    if (context == context_serial()) retired().push_back(texture);
}

std::uint64_t gl_context_serial() { return context_serial(); }

void gl_context_ended() {
    // The serial moves last: a texture made under serial 1 and retired after this call meets
    // serial 2 and is ignored.
    gl_delete_retired();
    texture_cache().clear();
    ++context_serial();
}

void gl_delete_retired() {
    auto& ids = retired();
    if (ids.empty()) return;
    glDeleteTextures(static_cast<GLsizei>(ids.size()), ids.data());
    // Emptied because GL may hand the deleted names out again, and a second delete would hit the
    // new textures.
    ids.clear();
}

TextureMaker gl_texture_maker() { return TextureMaker{&create, &destroy}; }

}  // namespace tarnwick::icons
