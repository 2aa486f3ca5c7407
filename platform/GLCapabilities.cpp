/*
 * Answers two questions about the current OpenGL context through glGetString: whether it offers
 * S3TC compression, and whether its renderer is a software one, matched by name. Both return false
 * for a null or non-OpenGL driver.
 */
#include "platform/GLCapabilities.h"

#include <GL/gl.h>
#include <cstring>
#include <initializer_list>

bool hasGLExtension(const char* list, const char* name)
{
    const size_t length = std::strlen(name);
    // A hit may sit inside a longer name, so both sides are checked. With "GL_X_a GL_X", a search
    // for "GL_X" rejects the first hit and accepts the second.
    for (const char* at = list; (at = std::strstr(at, name)) != nullptr; at += length) {
        const bool startsWord = at == list || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

bool hasS3TCCompression(irr::video::IVideoDriver* driver)
{
    // The extension string needs the window's GL context, which only the OpenGL driver has.
    if (!driver || driver->getDriverType() != irr::video::EDT_OPENGL)
        return false;
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && hasGLExtension(extensions, "GL_EXT_texture_compression_s3tc");
}

bool isSoftwareRendererName(const char* renderer)
{
    if (!renderer)
        return false;
    // Case-sensitive substring match anywhere in the renderer string.
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(renderer, name))
            return true;
    return false;
}

bool isSoftwareRenderer(irr::video::IVideoDriver* driver)
{
    if (!driver || driver->getDriverType() != irr::video::EDT_OPENGL)
        return false;
    return isSoftwareRendererName(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}
