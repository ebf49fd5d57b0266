// Knowledge-base throughput: writes N frames with their connections through
// the database source (batched transactions, prepared multi-row
// statements), reads them back by Id range and one by one, and checks what
// came back.
//   kb_bench MODULES_DIR sqlite FILE [N]
//   kb_bench MODULES_DIR psql CONNECTION_TEXT [N]
#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AISourceAdo.h"

using namespace ie;
using namespace ie::kb;

namespace {

// Each frame gets this many connections, and the final check expects exactly n times this many to
// come back.
constexpr int kConnections = 3;     // per frame
// The last batch is shorter: with n = 25000, SaveFreims is called with 10000, 10000 and 5000
// frames.
constexpr size_t kBatch = 10000;    // frames per transaction
// Frame Ids run from kFirstId to kFirstId + n - 1, the same range that is read back later.
constexpr int64_t kFirstId = 100000;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: kb_bench MODULES_DIR sqlite FILE [N] | kb_bench MODULES_DIR psql TEXT [N]\n");
        return 2;
    }
    const std::string modules = argv[1], kind = argv[2], target = argv[3];
    const int64_t n = argc > 4 ? std::atoll(argv[4]) : 100000;
    std::string errors;
    // Only error messages are kept, so each failing step can print what went wrong before it
    // returns 1.
    TAddToLog log = [&](TLogGroupMessage, TLogTypeMessage t, const std::string& text, const TLogArgs& args) {
        if (t == TLogTypeMessage::ltError) errors += FormatLogText(text, args) + "\n";
        return true;
    };
    // For sqlite this is FILE's directory with its trailing slash ("/data/kb.db" gives "/data/");
    // a FILE without a slash gives an empty folder.
    const std::string folder = kind == "sqlite" ? target.substr(0, target.rfind('/') + 1) : std::string("/tmp/");
    auto source = MakeRef<TAISourceAdo>(kind == "sqlite" ? target : "kb", log, TAISourceAdoFolders{modules, folder});
    if (kind == "psql") source->SetConnectionString(target);

    auto t0 = std::chrono::steady_clock::now();
    if (!source->Initialize()) {
        std::fprintf(stderr, "initialise failed:\n%s", errors.c_str());
        return 1;
    }
    const double init = Seconds(t0);

    std::vector<IAIFreim> frames;
    frames.reserve(size_t(n));
    const TAIDateTime now = AINow();
    for (int64_t i = 0; i < n; ++i) {
        auto f = MakeRef<TAIFreim>();
        f->SetFreim(kFirstId + i, 1 + i % 7, now);
        auto c = MakeRef<TAI_ConnectsList>();
        // Targets stay inside the written Id range: with n = 100000 and i = 0 they are 107919,
        // 115838 and 123757.
        for (int k = 1; k <= kConnections; ++k) c->Add(kFirstId + (i + k * 7919) % n);
        f->SetConnects(c);
        frames.push_back(f);
    }

    t0 = std::chrono::steady_clock::now();
    for (size_t at = 0; at < frames.size(); at += kBatch) {
        const size_t len = std::min(kBatch, frames.size() - at);
        // Each call gets a view of the next len frames in the vector; a single failed batch ends
        // the run.
        if (!source->SaveFreims(std::span<const IAIFreim>(frames.data() + at, len))) {
            std::fprintf(stderr, "write failed:\n%s", errors.c_str());
            return 1;
        }
    }
    const double write = Seconds(t0);

    t0 = std::chrono::steady_clock::now();
    std::vector<IAIFreim> back;
    // The bounds are inclusive, so the whole written range is asked for in one call.
    if (!source->GetFreims(kFirstId, kFirstId + n - 1, back)) {
        std::fprintf(stderr, "read failed:\n%s", errors.c_str());
        return 1;
    }
    const double read = Seconds(t0);
    int64_t connections = 0;
    for (const auto& f : back) connections += f->GetConnects()->GetCount();

    // At most 10000 single lookups, so large runs do not spend most of their time here.
    const int64_t single = std::min<int64_t>(n, 10000);
    t0 = std::chrono::steady_clock::now();
    int64_t found = 0;
    // Ids are spread over the range by the same stride as the connections; each returned frame
    // counts as one found.
    for (int64_t i = 0; i < single; ++i) found += bool(source->GetFreim(kFirstId + (i * 7919) % n));
    const double lookups = Seconds(t0);

    const bool ok = int64_t(back.size()) == n && connections == n * kConnections && found == single;
    // get_one_us is the mean time of one single lookup, in microseconds.
    std::printf("%-7s frames=%lld connections=%lld init_s=%.2f write_s=%.2f read_s=%.2f "
                "get_one_us=%.0f %s\n",
                kind.c_str(), (long long)n, (long long)connections, init, write, read, lookups / double(single) * 1e6,
                ok ? "ok" : "WRONG");
    return ok ? 0 : 1;
}
