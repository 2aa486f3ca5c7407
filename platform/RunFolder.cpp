/*
 * Finds the running binary's folder through the /proc/self/exe link, changes into it and returns
 * it. A second check tells whether a folder holds the game's data and missions folders.
 */
#include "platform/RunFolder.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string enterRunFolder()
{
    char binary[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", binary, sizeof(binary) - 1);
    if (length <= 0)
        return "";
    const std::string path(binary, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "";
    // A binary at the root, such as /game, gives slash 0 and the folder "/".
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    if (::chdir(folder.c_str()) != 0)
        return "";
    return folder;
}

bool holdsGameFiles(const std::string& folder)
{
    return isFolder(folder + "/data") && isFolder(folder + "/missions");
}
