#pragma once

#include <string>

namespace upssim {

// A file-system entry upssim made (the device symlink, the control FIFO),
// removed again when upssim ends.
class OwnedPath {
public:
    OwnedPath() = default;
    OwnedPath(const OwnedPath&) = delete;
    OwnedPath& operator=(const OwnedPath&) = delete;
    ~OwnedPath();

    // Makes `path` a symlink to `target`; an existing symlink is replaced,
    // anything else at `path` is an error.
    bool makeSymlink(const std::string& path, const std::string& target, std::string* error);
    // Makes `path` a FIFO (mode 0600) unless a FIFO is there already, which
    // is then used and left in place.
    bool makeFifo(const std::string& path, std::string* error);

private:
    std::string m_path;
};

} // namespace upssim
