// Benchmarks of the converter window, beside plain Qt doing the same in the
// same run (offscreen platform, so that no X server's timing enters):
//
//  - start-up: a whole process from fork to its first shown and active
//    window: tavimo's start (units, window description, activation) against a
//    minimal Qt program that shows a window of the same size with one label
//    (the label makes Qt load its font database, as any window with text
//    does);
//  - one key release in EdFrancs to the updated amount fields, against the
//    same key release sent to a plain line edit (Qt's own dispatch), so that
//    the difference is our own work.
//
// The child processes are this program run with --child=tavimo or
// --child=minimal.

#include "converter/main/euro.h"
#include "converter/state/conversion_state.h"
#include "numtext/decimal_char.h"
#include "platform/core/application.h"
#include "platform/core/scripted_dialogs.h"
#include "platform/forms/application_loop.h"
#include "platform/threadmsg/qt/thread_message_notifier.h"
#include "program/units.h"
#include "ui_euro.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string g_self;

// Processes events until `window` is shown, exposed and active.
bool WaitUntilShown(QWidget& window) {
    QElapsedTimer timer;
    timer.start();
    while (!(window.isVisible() && window.isActiveWindow() && window.windowHandle() &&
             window.windowHandle()->isExposed())) {
        if (timer.elapsed() > 10000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
    return true;
}

int RunChild(const char* which, int argc, char** argv) {
    QApplication application(argc, argv);
    if (std::strcmp(which, "minimal") == 0) {
        QWidget window;
        window.resize(430, 307);
        window.setWindowTitle(QStringLiteral("minimal"));
        QLabel label(QStringLiteral("Hello"), &window); // text, as every real window has
        window.show();
        return WaitUntilShown(window) ? 0 : 1;
    }
    // The program's own start, step by step as main() takes it (message
    // boxes scripted, so that nothing can wait for a click).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tavimo.Tavimo"));
    tavimo::InitApplication([] { tavimo::LoadNumberSettings(); });
    tavimo::ScriptedDialogs dialogs;
    const tavimo::ThreadMessageNotifier threadMessages;
    tavimo::StartUnits();
    tavimo::App().Title = "Tavimo for Windows 3.x or Win 95";
    tavimo::TEuro euro;
    euro.form().show();
    const bool shown = WaitUntilShown(euro.form());
    tavimo::FinishUnits();
    return shown ? 0 : 1;
}

// One whole process, from fork to exit after its window was shown.
void StartProcess(benchmark::State& state, const char* which) {
    const std::string arg = std::string("--child=") + which;
    double cpu = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            execl(g_self.c_str(), g_self.c_str(), arg.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        const auto end = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("child failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        cpu += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    // The child's processor time is steadier than the wall time on a busy
    // machine; both go into the report.
    state.counters["child_cpu_ms"] =
        benchmark::Counter(cpu / static_cast<double>(state.iterations()));
}

void BM_StartupMinimalQtWindow(benchmark::State& state) {
    StartProcess(state, "minimal");
}
void BM_StartupTavimo(benchmark::State& state) {
    StartProcess(state, "tavimo");
}
BENCHMARK(BM_StartupMinimalQtWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK(BM_StartupTavimo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void SendRelease(QWidget* target) {
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    QCoreApplication::sendEvent(target, &release);
}

// The key release of "7" typed at the end of "12345,67" in EdFrancs, with a
// destination currency chosen: EdEuros and EdDevDest are both written.
void BM_KeyReleaseEdFrancs(benchmark::State& state) {
    tavimo::ScriptedDialogs dialogs;
    tavimo::DecimalChar = ',';
    tavimo::SetConversionDefaults();
    tavimo::TEuro euro;
    euro.form().show();
    WaitUntilShown(euro.form());
    tavimo::ConversionState.DestRate = tavimo::CurrencyTable[0].Rate;
    euro.controls().EdFrancs->setText(QStringLiteral("12345,67"));
    for (auto _ : state) {
        SendRelease(euro.controls().EdFrancs);
    }
    if (euro.controls().EdEuros->text().isEmpty() || !dialogs.shown.empty()) {
        state.SkipWithError("the key release did not convert");
    }
}

// Qt's own part: the same key release sent to a plain line edit.
void BM_KeyReleasePlainLineEdit(benchmark::State& state) {
    QLineEdit edit;
    edit.setText(QStringLiteral("12345,67"));
    edit.show();
    WaitUntilShown(edit);
    for (auto _ : state) {
        SendRelease(&edit);
    }
}
BENCHMARK(BM_KeyReleaseEdFrancs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyReleasePlainLineEdit)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--child=", 8) == 0) {
            return RunChild(argv[i] + 8, argc, argv);
        }
    }
    g_self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The children read and write no settings of the user's.
    std::string config = (std::filesystem::temp_directory_path() / "tavimo-bench-XXXXXX").string();
    if (mkdtemp(config.data()) == nullptr) {
        return 2;
    }
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", config.c_str(), 1); // private (0700), as Qt wants it
    int code = 0;
    {
        QApplication application(argc, argv);
        tavimo::InitApplication([] { tavimo::LoadNumberSettings(); });
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    std::filesystem::remove_all(config);
    return code;
}
