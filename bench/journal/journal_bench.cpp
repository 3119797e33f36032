// SPDX-License-Identifier: GPL-3.0-or-later
// bench_journal [RECORDS] [ROUNDS]: error records per second into the systemd
// journal. Runs as root: it starts a journald of its own in a private mount
// namespace, so the figures do not depend on the machine's journal and
// nothing lands there.
//
// Each round, in turn:
// - tavimo: JournalSink::Write of RECORDS records (the entry built from the
//   720-byte record, Windows-1252 converted, then sent);
// - sd_journal_sendv alone, of the same entries built beforehand: what
//   libsystemd and journald cost without our own work;
// - logger --journald: the same entries, one `logger` process per entry (it
//   takes one entry per run), RECORDS / 100 of them.
// A side's time runs from its first send until journald has stored its last
// entry (a marker sent last is found with sd_journal_wait), so entries
// queued but not yet written do not count; the first two sides take turns in
// going first. Beside the rate, the sending process's own processor time per
// record. Medians of the rounds are printed.

#include "journal_entry.h"
#include "journal_sink.h"
#include "support/child_process.h"
#include "support/private_journal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <sys/uio.h>
#include <systemd/sd-journal.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Figure {
    double rate;         // records per second, until stored
    double cpuPerRecord; // the sender's processor time per record, µs
};

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::vector<tavimo::TErrorRec> SampleRecords() {
    std::vector<tavimo::TErrorRec> records;
    const char* texts[] = {"_TaskNameList := TStringList.Create", "VGTask := TCTaskList.Create",
                           "Fehler f\xFCr 3 \x80", "TGlobalMem"};
    for (int i = 0; i < 8; ++i) {
        tavimo::TErrorRec rec{};
        rec.Trace = 1;
        rec.Err2File = 1;
        rec.Code = static_cast<std::uint8_t>(i % 2 == 0 ? 8 : 10);
        rec.SubCode = static_cast<std::uint16_t>(i + 1);
        rec.ProgramFile.Assign("tavimo");
        rec.UnitName.Assign(i % 2 == 0 ? "U_TaskL" : "U_BUFFER");
        rec.ObjClass.Assign(i % 2 == 0 ? "TCTaskList" : "TOBuffer");
        rec.TracePath.Assign(i % 2 == 0 ? "\\FInit\\_PListTask"
                                        : "$TOBuffer.FAlloc ( Pt : Pointer ) : TPError;$");
        rec.Text.Assign(texts[i % 4]);
        records.push_back(rec);
    }
    return records;
}

// Waits until the journal holds an entry with TAVIMO_TEXT=`marker`.
bool WaitStored(const std::string& marker) {
    sd_journal* j = nullptr;
    if (sd_journal_open_directory(&j, tavimo::test::PrivateJournal::Directory, 0) < 0) {
        return false;
    }
    const std::string match = "TAVIMO_TEXT=" + marker;
    sd_journal_add_match(j, match.data(), match.size());
    const auto end = Clock::now() + std::chrono::seconds(60);
    bool found = false;
    while (!found && Clock::now() < end) {
        found = sd_journal_next(j) > 0;
        if (!found) {
            sd_journal_wait(j, 20000);
        }
    }
    sd_journal_close(j);
    return found;
}

std::string Marker(const char* side, int round) {
    return std::string("bench-end-") + side + "-" + std::to_string(round);
}

std::vector<std::string> MarkerEntry(const std::string& marker) {
    return {"MESSAGE=" + marker, "TAVIMO_TEXT=" + marker};
}

Figure Finish(Clock::time_point start, double cpu, const std::string& marker, long count) {
    const double sent = CpuSeconds() - cpu;
    if (!WaitStored(marker)) {
        std::fprintf(stderr, "bench_journal: journald did not store %s\n", marker.c_str());
        std::exit(1);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return {static_cast<double>(count) / seconds, sent * 1e6 / static_cast<double>(count)};
}

Figure Ours(const std::vector<tavimo::TErrorRec>& records, long count, int round) {
    tavimo::journal::JournalSink sink("bench_journal", "the figure is void");
    const double cpu = CpuSeconds();
    const auto start = Clock::now();
    for (long i = 0; i < count; ++i) {
        sink.Write(records[static_cast<std::size_t>(i) % records.size()],
                   static_cast<std::size_t>(i));
    }
    const std::string marker = Marker("tavimo", round);
    sink.Send(MarkerEntry(marker));
    if (sink.Failures() != 0) {
        std::exit(1);
    }
    return Finish(start, cpu, marker, count);
}

Figure SendvAlone(const std::vector<std::vector<std::string>>& entries, long count, int round) {
    std::vector<std::vector<iovec>> prepared;
    for (const auto& entry : entries) {
        std::vector<iovec> parts;
        for (const std::string& field : entry) {
            parts.push_back({const_cast<char*>(field.data()), field.size()});
        }
        prepared.push_back(parts);
    }
    const double cpu = CpuSeconds();
    const auto start = Clock::now();
    for (long i = 0; i < count; ++i) {
        const auto& parts = prepared[static_cast<std::size_t>(i) % prepared.size()];
        if (sd_journal_sendv(parts.data(), static_cast<int>(parts.size())) < 0) {
            std::exit(1);
        }
    }
    const std::string marker = Marker("sendv", round);
    tavimo::journal::JournalSink("bench_journal", "").Send(MarkerEntry(marker));
    return Finish(start, cpu, marker, count);
}

// The processor time of a `logger` process is its own, not ours: only the rate
// counts here.
Figure Logger(const std::vector<std::string>& files, long count, int round) {
    const auto start = Clock::now();
    for (long i = 0; i < count; ++i) {
        tavimo::test::Launch logger;
        logger.argv = {"logger", "--journald=" + files[static_cast<std::size_t>(i) % files.size()]};
        logger.stderrFd = STDERR_FILENO;
        const pid_t pid = tavimo::test::StartProgram(logger);
        if (pid < 0 || tavimo::test::WaitChild(pid) != 0) {
            std::fprintf(stderr, "bench_journal: logger failed\n");
            std::exit(1);
        }
    }
    const std::string marker = Marker("logger", round);
    tavimo::journal::JournalSink("bench_journal", "").Send(MarkerEntry(marker));
    return Finish(start, CpuSeconds(), marker, count);
}

Figure Median(std::vector<Figure> figures) {
    Figure median{};
    std::sort(figures.begin(), figures.end(),
              [](const Figure& a, const Figure& b) { return a.rate < b.rate; });
    median.rate = figures[figures.size() / 2].rate;
    std::sort(figures.begin(), figures.end(),
              [](const Figure& a, const Figure& b) { return a.cpuPerRecord < b.cpuPerRecord; });
    median.cpuPerRecord = figures[figures.size() / 2].cpuPerRecord;
    return median;
}

} // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 20000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (count < 10 || rounds < 1) {
        std::fprintf(stderr, "usage: bench_journal [RECORDS >= 10] [ROUNDS >= 1]\n");
        return 2;
    }
    tavimo::test::PrivateJournal journal;
    bool skip = false;
    std::string why = journal.Enter(skip);
    if (why.empty()) {
        why = journal.StartDaemon();
    }
    if (!why.empty()) {
        std::fprintf(stderr, "bench_journal: %s\n", why.c_str());
        return skip ? 77 : 1;
    }

    const auto records = SampleRecords();
    std::vector<std::vector<std::string>> entries;
    std::vector<std::string> files;
    for (const auto& rec : records) {
        entries.push_back(tavimo::journal::JournalEntry(rec));
        // logger takes one field a line; these entries hold no newline.
        files.push_back("/run/bench-entry-" + std::to_string(files.size()));
        std::ofstream out(files.back());
        for (const std::string& field : entries.back()) {
            out << field << '\n';
        }
    }

    std::vector<Figure> ours;
    std::vector<Figure> sendv;
    std::vector<Figure> logger;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            ours.push_back(Ours(records, count, round));
            sendv.push_back(SendvAlone(entries, count, round));
        } else {
            sendv.push_back(SendvAlone(entries, count, round));
            ours.push_back(Ours(records, count, round));
        }
        logger.push_back(Logger(files, count / 100, round));
    }
    const Figure a = Median(ours);
    const Figure b = Median(sendv);
    const Figure c = Median(logger);
    std::printf("records into the journal, median of %d rounds (%ld records; logger %ld):\n",
                rounds, count, count / 100);
    std::printf("  tavimo JournalSink::Write  %8.0f records/s  %6.2f us CPU/record\n", a.rate,
                a.cpuPerRecord);
    std::printf("  sd_journal_sendv alone     %8.0f records/s  %6.2f us CPU/record\n", b.rate,
                b.cpuPerRecord);
    std::printf("  logger --journald         %8.0f records/s  (one process per entry)\n", c.rate);
    std::printf("tavimo: %.2fx the rate of sd_journal_sendv alone, %.0fx that of logger\n",
                a.rate / b.rate, a.rate / c.rate);
    return 0;
}
