/*
 * Creates one symlink or FIFO and records it in `m_path` only if this object made it; the
 * destructor unlinks just that recorded path.
 */
#include "OwnedPath.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace upssim {

namespace {

bool fail(std::string* error, const std::string& what)
{
    *error = what + ": " + std::strerror(errno);
    return false;
}

} // namespace

OwnedPath::~OwnedPath()
{
    if (!m_path.empty())
        ::unlink(m_path.c_str());
}

bool OwnedPath::makeSymlink(const std::string& path, const std::string& target, std::string* error)
{
    struct stat info {};
    // `lstat` examines the link itself, not what it points to.
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode)) {
            *error = path + ": exists and is not a symbolic link";
            return false;
        }
        if (::unlink(path.c_str()) != 0)
            return fail(error, path);
    }
    if (::symlink(target.c_str(), path.c_str()) != 0)
        return fail(error, path);
    m_path = path;
    return true;
}

bool OwnedPath::makeFifo(const std::string& path, std::string* error)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        // An existing FIFO is reused without recording it, so it is never removed.
        if (S_ISFIFO(info.st_mode))
            return true;
        *error = path + ": exists and is not a FIFO";
        return false;
    }
    if (::mkfifo(path.c_str(), 0600) != 0)
        return fail(error, path);
    m_path = path;
    return true;
}

} // namespace upssim
