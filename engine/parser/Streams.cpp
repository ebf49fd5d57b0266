// Memory and file byte streams.
#include "parser/Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

// Read may return fewer bytes than asked, at the end of the data for instance, and any such
// shortfall is raised as an error; a zero or negative count reads nothing and raises nothing.
void TStream::ReadBuffer(void* buffer, int64_t count) {
    if (count > 0 && Read(buffer, count) != count) throw EStreamError("Stream read error");
}

// A short write raises the same way; a zero or negative count writes nothing.
void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count > 0 && Write(buffer, count) != count) throw EStreamError("Stream write error");
}

// ---------------------------------------------------------------- TStringStream

int64_t TStringStream::Read(void* buffer, int64_t count) {
    // Bytes left after the position. If the text was shortened beneath the position through
    // Text(), this is zero or negative and nothing is read.
    int64_t avail = int64_t(fData.size()) - fPos;
    if (count <= 0 || avail <= 0) return 0;
    int64_t n = std::min(count, avail);
    std::memcpy(buffer, fData.data() + fPos, size_t(n));
    fPos += n;
    return n;
}

int64_t TStringStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    // Writing past the end grows the text: size 4, position 2 and 5 bytes resize it to 7 and fill
    // bytes 2 to 6.
    size_t end = size_t(fPos + count);
    if (end > fData.size()) fData.resize(end);
    std::memcpy(fData.data() + fPos, buffer, size_t(count));
    fPos += count;
    return count;
}

int64_t TStringStream::Seek(int64_t offset, int origin) {
    int64_t target;
    switch (origin) {
        case soFromBeginning: target = offset; break;
        case soFromCurrent: target = fPos + offset; break;
        case soFromEnd: target = int64_t(fData.size()) + offset; break;
        default: throw EStreamError(Format("Invalid Origin Point specified: %s", std::to_string(origin)));
    }
    // Targets are clamped to 0 through the size: Seek(-3, soFromBeginning) lands on 0 and Seek(5,
    // soFromEnd) on the end, so seeking never grows the text.
    fPos = std::clamp<int64_t>(target, 0, int64_t(fData.size()));
    return fPos;
}

void TStringStream::SetSize(int64_t size) {
    // A negative size empties the text, and the position is pulled back so it never points past
    // the end.
    fData.resize(size_t(std::max<int64_t>(size, 0)));
    if (fPos > int64_t(fData.size())) fPos = int64_t(fData.size());
}

void TStringStream::SetDataString(std::string data) {
    fData = std::move(data);
    // The position ends up at the end of the new text, so the next Write appends to it.
    fPos = int64_t(fData.size());
}

std::string TStringStream::ReadString(int64_t count) {
    int64_t avail = int64_t(fData.size()) - fPos;
    // The count is clamped to the bytes left: 10 bytes, position 7 and count 5 give 3 characters;
    // a negative count gives an empty text.
    int64_t n = std::clamp<int64_t>(count, 0, std::max<int64_t>(avail, 0));
    std::string s = fData.substr(size_t(fPos), size_t(n));
    fPos += n;
    return s;
}

// ---------------------------------------------------------------- TFileStream

TFileStream::TFileStream(const std::string& fileName, int mode) : fFileName(fileName) {
    int flags;
    bool creating = false;
    switch (mode) {
        case fmOpenRead: flags = O_RDONLY; break;
        case fmOpenWrite: flags = O_WRONLY; break;
        case fmOpenReadWrite: flags = O_RDWR; break;
        case fmCreate: flags = O_RDWR | O_CREAT | O_TRUNC; creating = true; break;
        case fmOpenOrCreate: flags = O_RDWR | O_CREAT; break;
        default: throw EFOpenError(Format("Cannot open file \"%s\". %s", fileName, "Invalid file mode"));
    }
    // open is retried while a signal interrupts it. O_CLOEXEC keeps the descriptor out of executed
    // child programs, and 0666 only matters when O_CREAT creates the file, after the umask is
    // applied.
    do {
        fHandle = ::open(fileName.c_str(), flags | O_CLOEXEC, 0666);
    } while (fHandle < 0 && errno == EINTR);
    if (fHandle < 0) {
        // errno is read straight after the failed open, before any other call can change it.
        const char* fmt = creating ? "Cannot create file \"%s\". %s" : "Cannot open file \"%s\". %s";
        throw EFOpenError(Format(fmt, fileName, std::strerror(errno)));
    }
    // A directory opens read-only on POSIX but cannot be read as a file.
    struct stat st;
    // If fstat itself fails, the directory check is skipped and the handle is kept.
    if (::fstat(fHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fHandle);
        // The handle is closed and marked invalid before the error is raised.
        fHandle = -1;
        throw EFOpenError(Format("Cannot open file \"%s\". %s", fileName, std::strerror(EISDIR)));
    }
}

TFileStream::~TFileStream() {
    if (fHandle >= 0) ::close(fHandle);
}

// read may deliver fewer bytes than asked, so it loops. It stops at end of file (0) or on an error
// other than EINTR, and returns the bytes gathered so far, which ReadBuffer treats as a failure.
int64_t TFileStream::Read(void* buffer, int64_t count) {
    int64_t total = 0;
    char* p = static_cast<char*>(buffer);
    while (total < count) {
        ssize_t n = ::read(fHandle, p + total, size_t(count - total));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += n;
    }
    return total;
}

// Same loop for writing: a partial total is returned on error, and WriteBuffer turns that into
// EStreamError.
int64_t TFileStream::Write(const void* buffer, int64_t count) {
    int64_t total = 0;
    const char* p = static_cast<const char*>(buffer);
    while (total < count) {
        ssize_t n = ::write(fHandle, p + total, size_t(count - total));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += n;
    }
    return total;
}

int64_t TFileStream::Seek(int64_t offset, int origin) {
    int whence;
    switch (origin) {
        case soFromBeginning: whence = SEEK_SET; break;
        case soFromCurrent: whence = SEEK_CUR; break;
        case soFromEnd: whence = SEEK_END; break;
        default: throw EStreamError(Format("Invalid Origin Point specified: %s", std::to_string(origin)));
    }
    off_t r = ::lseek(fHandle, off_t(offset), whence);
    if (r < 0) {
        // Positions before the start are refused by the system: stay put.
        r = ::lseek(fHandle, 0, SEEK_CUR);
    }
    // Unlike the memory stream, positions past the end are accepted here; the file only grows once
    // something is written there.
    return int64_t(r);
}

int64_t TFileStream::Size() {
    struct stat st;
    // A failing fstat reports size 0 rather than raising.
    if (::fstat(fHandle, &st) != 0) return 0;
    return int64_t(st.st_size);
}

void TFileStream::SetSize(int64_t size) {
    // A negative size truncates to empty. ftruncate extends with zero bytes and leaves the
    // position where it is.
    if (::ftruncate(fHandle, off_t(std::max<int64_t>(size, 0))) != 0)
        throw EStreamError(Format("Error setting size of \"%s\". %s", fFileName, std::strerror(errno)));
}

}  // namespace ie
