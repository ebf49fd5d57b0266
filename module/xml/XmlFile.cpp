// Whole-file reads and replacing writes for configuration documents.
#include "xml/XmlFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace ie::xml {

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The output is cleared only after the open succeeds, so a missing file leaves the caller's
    // bytes as they were.
    bytes.clear();
    char buf[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;  // e.g. a folder opened as a file
            break;
        }
        bytes.append(buf, size_t(n));
    }
    ::close(fd);
    return ok;
}

namespace {

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked; the loop resumes from `done` until all are
        // written, retrying when interrupted.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

}  // namespace

bool WriteFileReplacing(const std::string& path, const std::string& bytes) {
    namespace fs = std::filesystem;
    if (path.empty()) return false;
    std::error_code ec;
    const fs::path target(path);
    // A failure here is not checked; if the folder cannot be made, mkstemp below fails and the
    // save answers false.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);

    std::string tmp = path + ".tmp-XXXXXX";
    // mkstemp replaces the six X's in `tmp` with a unique suffix and creates the file beside the
    // target, so the rename stays within one file system.
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    struct stat st {};
    // mkstemp creates the file with mode 0600; copying the old file's permission bits, or 0644 for
    // a new file, keeps the target's access after the rename.
    const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    (void)::fchmod(fd, mode);  // a refused mode change is not a failed save
    // Flushing before the rename means the name never points at data not yet on disk.
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    // On any failure the temporary file is removed and the target is untouched.
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

}  // namespace ie::xml
