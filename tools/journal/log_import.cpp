#include "log_import.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace tavimo::journal {

int ImportLogFile(const std::string& file, JournalSink& sink) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tavimo-errlog: cannot read %s: %s\n", file.c_str(),
                     std::strerror(errno));
        return 1;
    }
    TErrorRec rec;
    std::size_t count = 0;
    std::size_t tail = 0;
    for (;;) {
        in.read(reinterpret_cast<char*>(&rec), sizeof rec);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got != sizeof rec) {
            tail = got;
            break;
        }
        sink.Write(rec, LogPosition{file, count * sizeof rec});
        ++count;
    }
    if (in.bad()) {
        std::fprintf(stderr, "tavimo-errlog: read error in %s after %zu records\n", file.c_str(),
                     count);
        return 1;
    }
    if (tail != 0) {
        std::fprintf(stderr,
                     "tavimo-errlog: %s: damaged tail of %zu bytes at offset %zu (not a whole "
                     "record, not imported)\n",
                     file.c_str(), tail, count * sizeof rec);
    }
    if (sink.Failures() != 0) {
        std::fprintf(stderr, "tavimo-errlog: %s: %zu of %zu records not imported\n", file.c_str(),
                     sink.Failures(), count);
        return 1;
    }
    std::fprintf(stderr, "tavimo-errlog: %s: %zu records imported into the journal\n", file.c_str(),
                 count);
    return tail != 0 ? 3 : 0;
}

} // namespace tavimo::journal
