// File target: line format and size-based rotation.
#include "log/LogFileText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace ie {

TLogFileText::TLogFileText(std::string fileName) : fFileName(std::move(fileName)) {
    std::error_code ec;
    const std::filesystem::path p(fFileName);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
}

std::string_view TLogFileText::TypeWord(TLogTypeMessage type) {
    switch (type) {
        case TLogTypeMessage::ltError: return " ERROR   ";
        case TLogTypeMessage::ltWarning: return " WARNING ";
        case TLogTypeMessage::ltInformation: return " INFO    ";
        case TLogTypeMessage::ltNone: return " ";
    }
    return " UNCNOWN ";
}

int TLogFileText::AddMessage(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                             const std::string& text) {
    std::string body = FormatLogText(text, args);
    // A lone "=" or "-" is a rule line of 61 such characters.
    std::string message = body == "=" || body == "-" ? std::string(61, body[0])
                                                     : std::string(LogGroupAbbreviation(group)) + ": " + body;
    return WriteLine(type, message) ? 1 : -1;
}

bool TLogFileText::WriteLine(TLogTypeMessage type, const std::string& message) {

    struct stat st {};
    if (::stat(fFileName.c_str(), &st) == 0 && st.st_size > kRotationSize) {
        const std::string old = fFileName + ".old";
        ::unlink(old.c_str());
        // A failed move leaves the file growing rather than losing lines.
        (void)::rename(fFileName.c_str(), old.c_str());
    }

    // Lines end with CR LF, as every file of the module does.
    const std::string line = FileTimeStamp(Now()) + std::string(TypeWord(type)) + message + "\r\n";
    const int fd = ::open(fFileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += size_t(n);
    }
    return (::close(fd) == 0) && ok;
}

}  // namespace ie
